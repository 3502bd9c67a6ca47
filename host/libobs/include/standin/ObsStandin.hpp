#pragma once

// Control and inspection interface of the libobs stand-in (libobs.so.0).
//
// The host application (frontend stand-in, host executable) and the tests use
// this to build the world the plug-in sees and to check what the plug-in did
// with it. The plug-in itself never includes this header: it sees only the
// genuine OBS API.

#include <obs.h>
#include <obs-module.h>

#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace standin {

/* ---- Version and log ------------------------------------------------------ */

// Version reported by obs_get_version; 33.0.0 until changed.
void setVersion(uint32_t version);

struct LogLine {
	int level;
	std::string text;
};
// Every line logged through blog/blogva since the last clearLog (they are also printed to stderr).
std::vector<LogLine> logLines();
void clearLog();

/* ---- Threads -------------------------------------------------------------- */

// Names the calling thread the host's user-interface thread.
void markUiThread();
bool onUiThread();
// Calls the real host makes or allows only on its user-interface thread check
// the thread; a violation is logged at LOG_ERROR with "[standin] thread" and counted.
int threadViolations();
void resetThreadViolations();

/* ---- Sources -------------------------------------------------------------- */

// Creates a scene (obs_source_is_scene true) with a fresh UUID. The returned
// reference belongs to the host (see hostRelease). The colour is what the
// software renderer fills the scene's canvas with (0xAARRGGBB).
obs_source_t *createScene(const char *name, uint32_t width = 1920, uint32_t height = 1080, uint32_t color = 0xff2e86de);
// A scene under a known UUID, as when a scene collection is loaded from its file.
obs_source_t *createSceneWithUuid(const char *uuid, const char *name, uint32_t width, uint32_t height, uint32_t color);
// Creates a source of a non-scene kind (an input), for the "not a scene" paths.
obs_source_t *createInput(const char *name, uint32_t width = 640, uint32_t height = 360, uint32_t color = 0xff888888);

// Scene art: every scene also draws its name and a moving marker over its
// colour (as a real scene has content that changes from frame to frame). Off
// by default: a scene is then one plain colour, which the pixel tests read.
void setSceneArt(bool on);

// References the host itself holds: not counted as the plug-in's.
obs_source_t *hostRef(obs_source_t *source);
void hostRelease(obs_source_t *source);
// A reference handed to a client (the plug-in) as if by the host API; the
// client gives it back with obs_source_release. Returns null for a source whose
// count has reached zero.
obs_source_t *clientRef(obs_source_t *source);

// Marks the source removed (obs_source_removed turns true) and emits
// "source_remove" on the global signal handler.
void removeSource(obs_source_t *source);
// Renames the source on the calling thread and emits "source_rename" there with
// the call data "source", "new_name" and "prev_name". Unlike obs_source_set_name,
// the name is taken as given, even when another source has it.
void renameSource(obs_source_t *source, const char *newName);
// What loading a scene collection does with the source's saved private settings:
// obs_source_get_private_settings hands out `settings` from now on (a new
// reference is taken on it). For a source no client has asked for them yet.
void setPrivateSettings(obs_source_t *source, obs_data_t *settings);
void setSourceSize(obs_source_t *source, uint32_t width, uint32_t height);
uint32_t sourceColor(obs_source_t *source);
// What the source draws from the next frame on, as a colour source's changed settings.
void setSourceColor(obs_source_t *source, uint32_t argb);

long refCount(obs_source_t *source);       // all references, host and client
long clientRefCount(obs_source_t *source); // references handed to clients and not yet released
long showingCount(obs_source_t *source);

// Every obs_source_inc_showing / obs_source_dec_showing in call order.
struct ShowingCall {
	std::string source; // the source's name at the time of the call
	bool increment;
	long countAfter;
};
std::vector<ShowingCall> showingLog();
void clearShowingLog();

/* ---- Signals -------------------------------------------------------------- */

// A connection the host itself makes on the global signal handler, as the real
// host's main window does before modules load: it is called like any other, in
// connection order, but not counted as a client's (Outstanding::signalConnections).
void hostConnect(const char *signal, signal_callback_t callback, void *data);
void hostDisconnect(const char *signal, signal_callback_t callback, void *data);

/* ---- Accounting ----------------------------------------------------------- */

// What clients (the plug-in) hold right now. After the plug-in has been unloaded
// every field must be zero.
struct Outstanding {
	long sourceRefs = 0;        // client source references not released
	long showing = 0;           // showing references not dropped
	long dataObjects = 0;       // live obs_data_t objects (host ones included)
	long dataArrays = 0;        // live obs_data_array_t objects
	long displays = 0;          // live displays
	long drawCallbacks = 0;     // draw callbacks still registered
	long renderedCallbacks = 0; // main rendered callbacks still registered
	long tickCallbacks = 0;     // tick callbacks still registered
	long graphicsObjects = 0;   // texture renders and stage surfaces not destroyed
	long lookups = 0;           // live text lookups
	long signalConnections = 0; // connections on the global signal handler made through the public API
	bool clean() const;
	std::string describe() const;
};
Outstanding outstanding();

/* ---- Video and program output --------------------------------------------- */

// obs_get_video_info: base (canvas) size 1920 x 1080 until changed; can be made to fail.
void setVideoSize(uint32_t baseWidth, uint32_t baseHeight);
void setVideoInfoFails(bool fails);
// obs_render_main_texture draws what obs_set_output_source(0, ...) set (the frontend
// stand-in sets the program scene there).

// The video mixes each frame renders, one after the other on the graphics
// thread with the frame's one frame time: 1 (the main mix) until changed; a
// second canvas or an output of its own scale makes the host render two.
void setVideoMixes(int mixes);

/* ---- Graphics thread and displays ----------------------------------------- */

// The graphics thread renders every enabled display continuously (about 60 frames
// a second) until stopped. It starts with obs_startup-like host start (startGraphics).
void startGraphics();
void stopGraphics();
bool graphicsRunning();
// Paced (the default): about 60 frames a second, as the host. Unpaced: every
// frame starts as soon as the last one ends, for runs that stress the threads.
void setGraphicsPaced(bool paced);
// Renders one frame of every enabled display on the calling thread, as the
// graphics thread would. Use with the graphics thread stopped.
void renderFrame();
// Each source drawn (obs_source_video_render) takes at least this long on the
// graphics thread, as on a slow graphics device; 0, the default, adds nothing.
void setSourceDrawMicroseconds(long microseconds);
// Waits until the graphics thread has completed at least n more frames.
void waitFrames(int n);

struct DrawRecord {
	int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0; // last gs_set_viewport
	float orthoLeft = 0, orthoRight = 0, orthoTop = 0, orthoBottom = 0, orthoNear = 0, orthoFar = 0;
	bool drewMainTexture = false;  // obs_render_main_texture was called
	std::string sourceName;        // source drawn by obs_source_video_render, empty if none
	bool linearSrgbDuring = false; // the linear sRGB setting while drawing
	bool balanced = true;          // viewport/projection pushes and pops matched, linear sRGB restored
	// Client references (the plug-in's) while the source was drawn: on it, and on every other source.
	long clientRefsOnSource = 0;
	long clientRefsOnOthers = 0;
};

struct DisplayInfo {
	obs_display_t *display = nullptr;
	uint32_t width = 0, height = 0;
	uint32_t background = 0; // as passed to obs_display_create: 0xAABBGGRR, red in the lowest byte
	bool enabled = false;
	uint32_t windowId = 0;
	void *platformDisplay = nullptr;
	int drawCallbacks = 0;
	long framesRendered = 0;      // frames in which this display was rendered
	long callbackInvocations = 0; // draw callback calls so far
	DrawRecord lastDraw;          // of the last draw callback call
};
std::vector<DisplayInfo> displays(); // live displays, in creation order
DisplayInfo displayInfo(obs_display_t *display);
// The display's last rendered frame (ARGB32), width x height.
QImage displayFrame(obs_display_t *display);
long displaysCreated(); // total obs_display_create calls that returned a display
// obs_display_create returns null while this is set.
void setDisplayCreationFails(bool fails);
// Misuse of displays and graphics calls, each logged at LOG_ERROR with "[standin] display" or
// "[standin] graphics": obs_display_create on a window id that is no live widget's native window
// (it then returns null) or with a window.display other than obs_get_nix_platform_display(); with the
// nix platform set to Wayland (obs_set_nix_platform), a window.display that is not the wl_surface Qt
// gives for a live widget's native window (it then returns null); a
// display call on a display that is not live; a gs_* or render call outside a draw callback.
int displayViolations();
void resetDisplayViolations();

/* ---- Drawing off screen -------------------------------------------------- */

// Every frame the graphics thread runs the main rendered callbacks
// (obs_add_main_rendered_callback) after the program output of each video mix
// (setVideoMixes) and before the displays, inside the graphics context, where
// texture renders (gs_texrender_*) draw with the software renderer and stage
// surfaces (gs_stagesurface_*, gs_stage_texture) give their pixels back in
// GS_RGBA byte order. As the host's, a texture render draws once until reset:
// gs_texrender_begin after gs_texrender_end returns false until
// gs_texrender_reset, and the texture keeps the last picture. Any of these
// calls outside the graphics context (obs_enter_graphics or the graphics
// thread's frame) is a violation counted with the display ones.

struct OffscreenRenderInfo {
	uint32_t width = 0, height = 0; // of the last draw
	DrawRecord lastDraw;            // what the last draw between begin and end did
	// Each source or program output drawn between the last begin and end, in
	// order, with the viewport it was drawn in.
	std::vector<DrawRecord> pictures;
	long framesDrawn = 0;       // draws from begin to end so far
	uint64_t lastFrameTime = 0; // obs_get_video_frame_time of the last draw
};
// Live texture renders, in creation order.
std::vector<OffscreenRenderInfo> offscreenRenders();
// The pictures of every live texture render's last draw; with thisFrameOnly,
// of those drawn in the frame of obs_get_video_frame_time only.
std::vector<DrawRecord> offscreenPictures(bool thisFrameOnly = false);

// Names given to profile_start so far, on any thread, in first-use order.
std::vector<std::string> profiledNames();

/* ---- User configuration --------------------------------------------------- */

// config_save_safe reports failure (CONFIG_ERROR) while set.
void setConfigSaveFails(bool fails);
int configSaves(); // successful and failed config_save_safe calls so far

/* ---- Text lookups --------------------------------------------------------- */

// Keys asked of a live text lookup (text_lookup_getstr) that it holds no text
// for, in the order asked, since the last clear. A module's obs_module_text
// shows such a key as the key itself.
std::vector<std::string> missingTextKeys();
void clearMissingTextKeys();

/* ---- Modules -------------------------------------------------------------- */

// Opens and initialises a module as the host does: dlopen, entry points by
// plain name, obs_module_set_pointer, obs_module_set_locale(locale),
// obs_module_load. Returns null when it cannot be opened; *loaded tells whether
// obs_module_load returned true (a module that failed to load is still open:
// closeModule unloads nothing but frees its locale and closes it).
obs_module_t *openModule(const char *path, const char *dataPath, const char *locale, bool *loaded);
// obs_module_unload (only if it loaded), obs_module_free_locale, dlclose.
void closeModule(obs_module_t *module);
// An exported symbol of the module, or null.
void *moduleSymbol(obs_module_t *module, const char *name);

} // namespace standin
