// Test entry for the real libobs: a private X server, Qt on its xcb platform and
// libobs started on Qt's X display, the way the host application starts them.
#include "RealObs.hpp"
#include "SolidColorSource.hpp"
#include "XvfbServer.hpp"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RealHostEnvironment : public ::testing::Environment {
public:
	RealHostEnvironment(int &argc, char **argv) : argc(argc), argv(argv) {}

	void SetUp() override
	{
		std::string reason;
		if (!xvfb.start(reason))
			GTEST_SKIP() << "no X server could be started for the real libobs: " << reason;

		qputenv("DISPLAY", QByteArray::fromStdString(xvfb.displayName()));
		qputenv("QT_QPA_PLATFORM", "xcb");
		// One device pixel per widget pixel, so sizes compare directly.
		qunsetenv("QT_SCALE_FACTOR");
		qunsetenv("QT_SCREEN_SCALE_FACTORS");
		qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
		app = std::make_unique<QApplication>(argc, argv);

		auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
		ASSERT_NE(x11, nullptr) << "Qt's xcb platform offers no X11 display";
		obs = std::make_unique<RealObs>();
		std::string error;
		ASSERT_TRUE(obs->start(x11->display(), error)) << error;
		SolidColorSource::registerType();
	}

	void TearDown() override
	{
		// libobs before the application whose display it renders through, the
		// application before its X server.
		if (obs) {
			EXPECT_EQ(obs->shutdown(), 0) << "libobs allocations outlived obs_shutdown";
		}
		obs.reset();
		app.reset();
	}

private:
	int &argc;
	char **argv;
	XvfbServer xvfb;
	std::unique_ptr<QApplication> app;
	std::unique_ptr<RealObs> obs;
};

} // namespace

int main(int argc, char **argv)
{
	::testing::InitGoogleTest(&argc, argv);
	::testing::AddGlobalTestEnvironment(new RealHostEnvironment(argc, argv));
	return RUN_ALL_TESTS();
}
