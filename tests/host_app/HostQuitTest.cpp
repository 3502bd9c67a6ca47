// Ending the demo host by SIGINT or SIGTERM runs the host's whole exit
// sequence, as closing its window does: the collection and the preference are
// saved and nothing done before the signal is lost.

#include "HostRun.hpp"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A file that cannot be opened or parsed comes back as an empty object, so the checks on its
// values fail instead of the helper stopping the test.
QJsonObject collectionFile(const HostRun &host, const QString &name)
{
	QFile file(QDir(host.configDir()).filePath("scenes/" + name + ".json"));
	if (!file.open(QIODevice::ReadOnly))
		return {};
	return QJsonDocument::fromJson(file.readAll()).object();
}

class HostQuit : public ::testing::TestWithParam<int> {};

TEST_P(HostQuit, ASignalSavesTheCollectionAndThePreference)
{
	HostRun host;
	// The script ends in a long wait, not in quit, so the host is still running when the signal
	// arrives. The dump just before the wait marks that all earlier commands have run, so it must
	// stay there.
	host.writeScript("add \"Late Scene\"\nview live\nmode fixed\nfixed \"Late Scene\"\ndump ready.json\n"
			 "wait 600000\n");
	host.start();
	ASSERT_TRUE(host.waitForFile("ready.json")) << "the script did not get to its wait";
	::kill(pid_t(host.pid()), GetParam());
	ASSERT_TRUE(host.waitForExit()) << "the host did not end on the signal";
	EXPECT_EQ(host.exitCode(), 0);

	const QJsonObject saved = collectionFile(host, "Untitled");
	bool lateScene = false;
	for (const QJsonValue &scene : saved["scenes"].toArray())
		lateScene |= scene["name"].toString() == "Late Scene";
	EXPECT_TRUE(lateScene) << "the scene added before the signal was not saved";
	// A missing key would read as 0, so 2 shows that the fixed mode was really written.
	EXPECT_EQ(saved["modules"]["vantelo"]["mode"].toInt(), 2);

	QFile config(QDir(host.configDir()).filePath("user.ini"));
	ASSERT_TRUE(config.open(QIODevice::ReadOnly));
	const QString settings = QString::fromUtf8(config.readAll());
	EXPECT_TRUE(settings.contains("LivePreview=true")) << settings.toStdString();
	EXPECT_TRUE(settings.contains("SceneCollection=Untitled")) << settings.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, HostQuit, ::testing::Values(SIGINT, SIGTERM),
			 [](const ::testing::TestParamInfo<int> &info) {
				 // The signal's name becomes the test's suffix, so a failure tells which of the
				 // two signals it was.
				 return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
			 });

} // namespace
