// Test entry: one QApplication per test program, Qt's offscreen platform unless
// the environment names another, and this thread as the host's UI thread.
#include <standin/ObsStandin.hpp>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	::testing::InitGoogleTest(&argc, argv);
	QApplication app(argc, argv);
	standin::markUiThread();
	return RUN_ALL_TESTS();
}
