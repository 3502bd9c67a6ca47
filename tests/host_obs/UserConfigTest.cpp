// The user configuration: ini files saved through a temporary file, and the
// switch that makes saving fail.
#include <standin/ObsStandin.hpp>

#include <util/config-file.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened reads as an empty string, so a search in the result simply finds
// nothing.
std::string readFile(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

// Each test gets a new folder, file and open configuration, so a save in one cannot be seen by
// another.
class UserConfig : public ::testing::Test {
protected:
	void SetUp() override
	{
		path = dir.filePath("user.ini").toStdString();
		QFile file(QString::fromStdString(path));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("# comment\n[General]\nName=Host\n\n[Vantelo]\nLivePreview=true\n");
		// Closing flushes the text to disk before config_open reads the file by its path.
		file.close();
		ASSERT_EQ(config_open(&config, path.c_str(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	}
	void TearDown() override
	{
		config_close(config);
		// Done here and not just in the test that uses the switch, because TearDown also runs
		// after an ASSERT has ended a test early.
		standin::setConfigSaveFails(false);
	}

	QTemporaryDir dir;
	std::string path;
	config_t *config = nullptr;
};

TEST_F(UserConfig, ReadsValuesOfAnExistingFile)
{
	EXPECT_TRUE(config_get_bool(config, "Vantelo", "LivePreview"));
	// A missing bool reads as false, the same as a stored false, whereas a missing string gives
	// null.
	EXPECT_FALSE(config_get_bool(config, "Vantelo", "Missing"));
	EXPECT_STREQ(config_get_string(config, "General", "Name"), "Host");
	EXPECT_EQ(config_get_string(config, "General", "Missing"), nullptr);

	config_t *missing = nullptr;
	EXPECT_EQ(config_open(&missing, dir.filePath("none.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING),
		  CONFIG_FILENOTFOUND);
	EXPECT_EQ(missing, nullptr);
}

TEST_F(UserConfig, SaveSafeReplacesTheFileThroughATemporaryOne)
{
	// Saves are counted over the whole process, so the difference is checked.
	int saves = standin::configSaves();
	// Changes the value in memory; the file keeps the old one until the save, which is why the
	// backup still holds "LivePreview=true".
	config_set_bool(config, "Vantelo", "LivePreview", false);
	config_set_int(config, "Other", "Count", 12);
	// The extensions are given without a dot: "tmp" and "bak" stand for user.ini.tmp and
	// user.ini.bak.
	ASSERT_EQ(config_save_safe(config, "tmp", "bak"), CONFIG_SUCCESS);
	EXPECT_EQ(standin::configSaves(), saves + 1);

	EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".tmp")));
	EXPECT_NE(readFile(QString::fromStdString(path + ".bak")).find("LivePreview=true"), std::string::npos);

	// Opened afresh, so the values come from the disk and not from the memory of `config`.
	// General/Name was never set, which checks that untouched entries survive the save.
	config_t *reread = nullptr;
	ASSERT_EQ(config_open(&reread, path.c_str(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_FALSE(config_get_bool(reread, "Vantelo", "LivePreview"));
	EXPECT_EQ(config_get_int(reread, "Other", "Count"), 12);
	EXPECT_STREQ(config_get_string(reread, "General", "Name"), "Host");
	config_close(reread);
}

TEST_F(UserConfig, FailingSaveLeavesTheFileAlone)
{
	std::string original = readFile(QString::fromStdString(path));
	int saves = standin::configSaves();
	standin::setConfigSaveFails(true);
	config_set_bool(config, "Vantelo", "LivePreview", false);
	// With null for the backup extension no backup is asked for. The failed attempt is still
	// counted as a save.
	EXPECT_EQ(config_save_safe(config, "tmp", nullptr), CONFIG_ERROR);
	EXPECT_EQ(standin::configSaves(), saves + 1);
	EXPECT_EQ(readFile(QString::fromStdString(path)), original);
	EXPECT_FALSE(config_get_bool(config, "Vantelo", "LivePreview")); // the value itself is kept

	// The same handle saves now without the value being set again, so the failure lost nothing.
	standin::setConfigSaveFails(false);
	EXPECT_EQ(config_save_safe(config, "tmp", nullptr), CONFIG_SUCCESS);
	EXPECT_NE(readFile(QString::fromStdString(path)).find("LivePreview=false"), std::string::npos);
}
