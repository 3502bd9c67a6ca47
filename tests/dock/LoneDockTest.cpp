#include "LoneDockTest.hpp"

#include <standin/ObsStandin.hpp>

#include <QScrollArea>

void LoneDockTest::SetUp()
{
	ASSERT_TRUE(configDir.isValid());
}

void LoneDockTest::TearDown()
{
	if (dock) {
		dock->shutdown();
		dock.reset();
	}
	running.reset();
	EXPECT_TRUE(standin::outstanding().clean()) << standin::outstanding().describe();
}

void LoneDockTest::startHost(const std::vector<std::string> &scenes)
{
	standin::HostOptions options;
	options.configDir = configDir.path().toStdString();
	options.startGraphics = false;
	options.defaultScenes = scenes;
	running = std::make_unique<standin::Host>(options);
	running->start();
	ASSERT_TRUE(running->running());

	dock = std::make_unique<Vantelo>(nullptr);
	probe = DockProbe::find(dock.get(), QStringLiteral("Mode"), QStringLiteral("FixedScene"));
	ASSERT_TRUE(probe.complete());
}

void LoneDockTest::showLive(int viewportWidth, int height)
{
	dock->resize(viewportWidth + 2, height);
	dock->show();
	dock->setActive(true);
	settle();
	resizeViewport(viewportWidth, height);
}

// The panel's margins and a scroll bar, if any, lie between the panel and the viewport.
void LoneDockTest::resizeViewport(int viewportWidth, int height)
{
	const int around = dock->width() - probe.scrollArea->viewport()->width();
	dock->resize(viewportWidth + around, height);
	settle();
	ASSERT_EQ(probe.scrollArea->viewport()->width(), viewportWidth);
}
