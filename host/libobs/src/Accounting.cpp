// What clients hold right now, gathered from every part of the stand-in.
#include "Internal.hpp"

#include <standin/ObsStandin.hpp>

#include <sstream>

namespace standin {

// Compares with zero, so a negative count, from more releases than references, also fails. A new
// field has to be added here, in describe and in outstanding, or it goes unnoticed.
bool Outstanding::clean() const
{
	return !sourceRefs && !showing && !dataObjects && !dataArrays && !displays && !drawCallbacks &&
	       !renderedCallbacks && !tickCallbacks && !graphicsObjects && !lookups && !signalConnections;
}

std::string Outstanding::describe() const
{
	// The table sets the order of the text: two source references and one display read "source
	// references: 2, displays: 1".
	const std::pair<const char *, long> fields[] = {
		{"source references", sourceRefs},
		{"showing references", showing},
		{"data objects", dataObjects},
		{"data arrays", dataArrays},
		{"displays", displays},
		{"draw callbacks", drawCallbacks},
		{"rendered callbacks", renderedCallbacks},
		{"tick callbacks", tickCallbacks},
		{"graphics objects", graphicsObjects},
		{"text lookups", lookups},
		{"signal connections", signalConnections},
	};
	std::ostringstream out;
	for (const auto &[name, count] : fields) {
		if (!count)
			continue;
		// The write position is zero until the first entry is out, so the comma only goes between
		// entries.
		if (out.tellp() > 0)
			out << ", ";
		out << name << ": " << count;
	}
	return out.tellp() > 0 ? out.str() : "nothing outstanding";
}

// Reads the counters one after another with no lock around them all, so the result is one
// consistent moment only while other threads leave them alone.
Outstanding outstanding()
{
	Outstanding now;
	now.sourceRefs = detail::clientSourceRefs();
	now.showing = detail::clientShowing();
	now.dataObjects = detail::liveDataObjects();
	now.dataArrays = detail::liveDataArrays();
	now.displays = detail::liveDisplays();
	now.drawCallbacks = detail::liveDrawCallbacks();
	now.renderedCallbacks = detail::liveRenderedCallbacks();
	now.tickCallbacks = detail::liveTickCallbacks();
	now.graphicsObjects = detail::liveGraphicsObjects();
	now.lookups = detail::liveLookups();
	now.signalConnections = detail::globalSignalConnections();
	return now;
}

} // namespace standin
