// Data objects: references, defaults of missing keys, and the JSON round trip.
#include <standin/ObsStandin.hpp>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <climits>
#include <cmath>

TEST(Data, MissingKeysReadAsEmptyValues)
{
	obs_data_t *data = obs_data_create();
	EXPECT_STREQ(obs_data_get_string(data, "none"), "");
	EXPECT_EQ(obs_data_get_int(data, "none"), 0);
	EXPECT_FALSE(obs_data_get_bool(data, "none"));
	EXPECT_EQ(obs_data_get_double(data, "none"), 0.0);
	EXPECT_EQ(obs_data_get_obj(data, "none"), nullptr);
	// The reads above must not have created the key.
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
	// The parent is gone and took its reference along; got alone keeps the child.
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
	// This is 2^53 + 1, the first positive integer a double cannot hold: a detour through a double
	// would give 9007199254740992.
	obs_data_set_int(data, "big", 9007199254740993LL);
	// A whole number stored as a real, which must be written as 1.0 and not as 1.
	obs_data_set_double(data, "ratio", 1.0);
	obs_data_set_bool(data, "on", true);
	obs_data_t *inner = obs_data_create();
	obs_data_set_string(inner, "fixed_scene_uuid", "1234");
	obs_data_set_int(inner, "mode", 3);
	obs_data_set_obj(data, "vantelo", inner);
	obs_data_array_t *list = obs_data_array_create();
	// The same object hangs under "vantelo" and in the list. JSON has no shared references, so it
	// is written twice and the copy holds two separate objects.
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
	// Reading a double from an integer works too, so it is this comparison that tells whether 1.0
	// stayed a real and whether the keys kept their order.
	EXPECT_EQ(json, obs_data_get_json(copy));

	// The getters and obs_data_array_item returned new references, and each one has to be given
	// back for the counts below to return to their baseline.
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
	// Besides broken syntax, the list holds a text and a number at the top level, a duplicate key,
	// a byte that is not valid UTF-8, an escaped NUL, a lone surrogate, an integer beyond 64 bits,
	// and a second value after the end of the first.
	for (const char *text :
	     {"", "{", "{\"a\": }", "\"text\"", "12", "{\"a\": 1, \"a\": 2}", "{\"a\": \"\xff\"}",
	      "{\"a\": \"\\u0000\"}", "{\"a\": \"\\ud800\"}", "{\"a\": 123456789012345678901234567890}", "{} {}"}) {
		SCOPED_TRACE(text);
		EXPECT_EQ(obs_data_create_from_json(text), nullptr);
	}
}

// As the host reads: a top-level array has no members, elements of arrays that
// are not objects are dropped, null stays as a null object, integers and reals
// keep their kind, keys keep their order.
TEST(Data, JsonReadsAndWritesAsTheHostDoes)
{
	long before = standin::outstanding().dataObjects;
	obs_data_t *list = obs_data_create_from_json("[1, 2]");
	ASSERT_NE(list, nullptr);
	EXPECT_STREQ(obs_data_get_json(list), "{}");
	obs_data_release(list);

	obs_data_t *data = obs_data_create_from_json(
		R"({"z": 3, "r": 3.0, "n": null, "a": [1, {"x": 1}, "s", null], "big": 1e19, "f": -2.5})");
	ASSERT_NE(data, nullptr);
	EXPECT_STREQ(obs_data_get_json(data), R"({"z":3,"r":3.0,"n":null,"a":[{"x":1}],"big":1e19,"f":-2.5})");
	// A null counts as a value that was set, although no object can be fetched from it.
	EXPECT_TRUE(obs_data_has_user_value(data, "n"));
	EXPECT_EQ(obs_data_get_obj(data, "n"), nullptr);
	// -2.5 is cut towards zero, where rounding down would give -3.
	EXPECT_EQ(obs_data_get_int(data, "f"), -2);
	// 1e19 lies above the largest 64-bit integer, about 9.22e18, and reads as the smallest one.
	EXPECT_EQ(obs_data_get_int(data, "big"), LLONG_MIN);
	EXPECT_EQ(obs_data_get_double(data, "z"), 3.0);
	obs_data_release(data);
	EXPECT_EQ(standin::outstanding().dataObjects, before);
}

// What jansson cannot hold is left out of the text, as in the host.
TEST(Data, ValuesJsonCannotHoldAreLeftOut)
{
	obs_data_t *data = obs_data_create();
	// Neither 0xff nor 0xfe occurs in valid UTF-8.
	obs_data_set_string(data, "bad", "\xff\xfe");
	// JSON has no number form for NaN.
	obs_data_set_double(data, "nan", std::nan(""));
	obs_data_set_int(data, "kept", 1);
	EXPECT_STREQ(obs_data_get_json(data), R"({"kept":1})");
	EXPECT_STREQ(obs_data_get_json_pretty(data), "{\n    \"kept\": 1\n}");
	obs_data_release(data);
}

TEST(Data, JsonFilesAreWrittenSafely)
{
	QTemporaryDir dir;
	std::string file = dir.filePath("collection.json").toStdString();
	obs_data_t *data = obs_data_create();
	obs_data_set_string(data, "name", "first");
	ASSERT_TRUE(obs_data_save_json_safe(data, file.c_str(), "tmp", "bak"));
	obs_data_set_string(data, "name", "second");
	// The second save keeps the text of the first as collection.json.bak. The suffixes are passed
	// without the dot, which is added to the file name.
	ASSERT_TRUE(obs_data_save_json_safe(data, file.c_str(), "tmp", "bak"));
	obs_data_release(data);

	// The temporary file must not be left over once a save has succeeded.
	EXPECT_FALSE(QFile::exists(QString::fromStdString(file + ".tmp")));
	obs_data_t *current = obs_data_create_from_json_file(file.c_str());
	obs_data_t *backup = obs_data_create_from_json_file((file + ".bak").c_str());
	EXPECT_STREQ(obs_data_get_string(current, "name"), "second");
	EXPECT_STREQ(obs_data_get_string(backup, "name"), "first");
	obs_data_release(current);
	obs_data_release(backup);
}
