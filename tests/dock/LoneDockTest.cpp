#include "LoneDockTest.hpp"

#include "preview/OffscreenRenderer.hpp"

#include <QListView>
#include <QScrollBar>

void LoneDockTest::SetUp()
{
	ASSERT_NO_FATAL_FAILURE(HostFixture::SetUp());
	dock = std::make_unique<Vantelo>(nullptr);
	probe = DockProbe::find(dock.get(), QStringLiteral("Mode"), QStringLiteral("FixedScene"));
	ASSERT_TRUE(probe.complete());
}

// The panel gives back what it holds before the host exits.
void LoneDockTest::TearDown()
{
	if (dock) {
		dock->shutdown();
		dock.reset();
	}
	// As the module's teardown does.
	OffscreenRenderer::shutdown();
	HostFixture::TearDown();
}

standin::HostOptions LoneDockTest::hostOptions()
{
	standin::HostOptions options = HostFixture::hostOptions();
	options.modulePath.clear();
	options.startGraphics = false;
	options.defaultScenes = startScenes;
	return options;
}

void LoneDockTest::showLive(int viewportWidth, int height)
{
	dock->resize(viewportWidth + 2, height);
	dock->show();
	dock->setActive(true);
	processEvents();
	resizeViewport(viewportWidth, height);
}

// The panel's margins lie between the panel and the scroll area; the grid's
// width is the scroll area's less the vertical scroll bar's room, shown or not.
void LoneDockTest::resizeViewport(int viewportWidth, int height)
{
	const int around = dock->width() - probe.grid->width();
	dock->resize(viewportWidth + scrollBarRoom() + around, height);
	processEvents();
	ASSERT_EQ(probe.grid->width() - scrollBarRoom(), viewportWidth);
}

int LoneDockTest::scrollBarRoom() const
{
	return probe.grid->verticalScrollBar()->sizeHint().width();
}
