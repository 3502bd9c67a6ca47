/*
 * Pairs stopping graphics with restarting through one remembered flag.
 */
#include "GraphicsPause.hpp"

#include <standin/ObsStandin.hpp>

GraphicsPause::GraphicsPause() : wasRunning(standin::graphicsRunning())
{
	if (wasRunning)
		standin::stopGraphics();
}

GraphicsPause::~GraphicsPause()
{
	// A nested pause leaves graphics stopped for the outer one.
	if (wasRunning)
		standin::startGraphics();
}
