#pragma once

// Everything of a run that can be observed from outside, as one JSON object:
// the host's scenes and outputs, the Scenes panel's view, the plug-in's panel
// and tiles as they are on screen, the displays, what the plug-in saved in the
// collection and in the user configuration, and the log since start.

#include <QJsonObject>

namespace standin {
class Host;
}

namespace StateDump {

QJsonObject capture(standin::Host &host);

} // namespace StateDump
