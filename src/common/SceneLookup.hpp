#pragma once

#include <obs.hpp>

#include <QString>

// Takes over a source reference and keeps it only while it is a scene that has
// not been removed; otherwise releases it and gives null.
OBSSourceAutoRelease keepLiveScene(obs_source_t *source);

// A new reference to the live scene with this UUID, or null.
OBSSourceAutoRelease findLiveScene(const QString &uuid);
