// Data objects: references, defaults of missing keys, and the JSON round trip.
#include <standin/ObsStandin.hpp>

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(Data, MissingKeysReadAsEmptyValues)
{
	obs_data_t *data = obs_data_create();
	EXPECT_STREQ(obs_data_get_string(data, "none"), "");
	EXPECT_EQ(obs_data_get_int(data, "none"), 0);
	EXPECT_FALSE(obs_data_get_bool(data, "none"));
	EXPECT_EQ(obs_data_get_double(data, "none"), 0.0);
	EXPECT_EQ(obs_data_get_obj(data, "none"), nullptr);
	EXPECT_FALSE(obs_data_has_user_value(data, "none"));

	obs_data_set_int(data, "mode", 2);
	EXPECT_TRUE(obs_data_has_user_value(data, "mode"));
	obs_data_erase(data, "mode");
	EXPECT_FALSE(obs_data_has_user_value(data, "mode"));
	EXPECT_EQ(obs_data_get_int(data, "mode"), 0);
	obs_data_release(data);
}

TEST(Data, ObjectsAreCountedUntilTheLastReferenceGoes)
{
	long before = standin::outstanding().dataObjects;
	obs_data_t *parent = obs_data_create();
	obs_data_t *child = obs_data_create();
	obs_data_set_obj(parent, "child", child);
	obs_data_release(child); // the parent keeps it
	EXPECT_EQ(standin::outstanding().dataObjects, before + 2);

	obs_data_t *got = obs_data_get_obj(parent, "child"); // a new reference
	EXPECT_EQ(got, child);
	obs_data_release(parent);
	EXPECT_EQ(standin::outstanding().dataObjects, before + 1);
	obs_data_release(got);
	EXPECT_EQ(standin::outstanding().dataObjects, before);
}

TEST(Data, JsonRoundTripKeepsTypesNestingAndText)
{
	long before = standin::outstanding().dataObjects;
	long arraysBefore = standin::outstanding().dataArrays;
	obs_data_t *data = obs_data_create();
	obs_data_set_string(data, "name", "Say \"hi\"\n\\ Größe");
	obs_data_set_int(data, "big", 9007199254740993LL);
	obs_data_set_double(data, "ratio", 1.0);
	obs_data_set_bool(data, "on", true);
	obs_data_t *inner = obs_data_create();
	obs_data_set_string(inner, "fixed_scene_uuid", "1234");
	obs_data_set_int(inner, "mode", 3);
	obs_data_set_obj(data, "vantelo", inner);
	obs_data_array_t *list = obs_data_array_create();
	obs_data_array_push_back(list, inner);
	obs_data_set_array(data, "list", list);
	obs_data_array_release(list);
	obs_data_release(inner);

	std::string json = obs_data_get_json(data);
	obs_data_t *copy = obs_data_create_from_json(json.c_str());
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(obs_data_get_string(copy, "name"), "Say \"hi\"\n\\ Größe");
	EXPECT_EQ(obs_data_get_int(copy, "big"), 9007199254740993LL);
	EXPECT_EQ(obs_data_get_double(copy, "ratio"), 1.0);
	EXPECT_TRUE(obs_data_get_bool(copy, "on"));
	obs_data_t *copiedInner = obs_data_get_obj(copy, "vantelo");
	ASSERT_NE(copiedInner, nullptr);
	EXPECT_STREQ(obs_data_get_string(copiedInner, "fixed_scene_uuid"), "1234");
	EXPECT_EQ(obs_data_get_int(copiedInner, "mode"), 3);
	obs_data_array_t *copiedList = obs_data_get_array(copy, "list");
	ASSERT_EQ(obs_data_array_count(copiedList), 1u);
	obs_data_t *item = obs_data_array_item(copiedList, 0);
	EXPECT_EQ(obs_data_get_int(item, "mode"), 3);
	EXPECT_EQ(json, obs_data_get_json(copy));

	obs_data_release(item);
	obs_data_array_release(copiedList);
	obs_data_release(copiedInner);
	obs_data_release(copy);
	obs_data_release(data);
	EXPECT_EQ(standin::outstanding().dataObjects, before);
	EXPECT_EQ(standin::outstanding().dataArrays, arraysBefore);
}

TEST(Data, InvalidJsonGivesNull)
{
	for (const char *text : {"", "{", "[1, 2]", "{\"a\": }"}) {
		SCOPED_TRACE(text);
		EXPECT_EQ(obs_data_create_from_json(text), nullptr);
	}
}

TEST(Data, JsonFilesAreWrittenSafely)
{
	QTemporaryDir dir;
	std::string file = dir.filePath("collection.json").toStdString();
	obs_data_t *data = obs_data_create();
	obs_data_set_string(data, "name", "first");
	ASSERT_TRUE(obs_data_save_json_safe(data, file.c_str(), "tmp", "bak"));
	obs_data_set_string(data, "name", "second");
	ASSERT_TRUE(obs_data_save_json_safe(data, file.c_str(), "tmp", "bak"));
	obs_data_release(data);

	EXPECT_FALSE(QFile::exists(QString::fromStdString(file + ".tmp")));
	obs_data_t *current = obs_data_create_from_json_file(file.c_str());
	obs_data_t *backup = obs_data_create_from_json_file((file + ".bak").c_str());
	EXPECT_STREQ(obs_data_get_string(current, "name"), "second");
	EXPECT_STREQ(obs_data_get_string(backup, "name"), "first");
	obs_data_release(current);
	obs_data_release(backup);
}
