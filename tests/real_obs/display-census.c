/*
 * Test-only part of the real-OBS preload library: it keeps a census of the
 * displays of vantelo.so that exist, of how many of them the host would render
 * (obs_display_enabled), and of the pictures the module draws off screen, and
 * writes it to the file named by VANTELO_PRELOAD_DISPLAYS after every change:
 *
 *     live 12 enabled 4 pictures 6 early 0
 *
 * A display is the module's when the draw callback added to it lies in
 * vantelo.so; the host's own displays are left out. (The caller's address would
 * not do for that call: a call in tail position returns straight to the
 * caller's caller.) The pictures are the scenes (or the program output) the
 * module itself drew into a texture render of its own in the last half second,
 * each counted once, so a picture drawn at ten a second counts as well as one
 * drawn every frame; none are left when the module frees its texture renders,
 * as it does when it has nothing to draw. "early" counts the module's displays
 * made before the host had made one of its own. "passes" and "fewest" are of
 * the last whole second of the clock: how many times the module drew into its
 * texture renders, and how many times the picture drawn least often was drawn
 * (0 when one of the last two seconds' pictures was not drawn at all). "seen"
 * counts the pictures drawn in the last four seconds, each once, for a rate at
 * which each frame draws only a share of them. Every call is passed on to
 * libobs unchanged.
 *
 *     live 0 enabled 0 pictures 48 early 0 passes 30 fewest 10 seen 48
 */
#define _GNU_SOURCE
#include "preload.h"

#include <obs.h>
#include <util/platform.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_DISPLAYS 4096
#define MAX_TEXTURES 4096
#define MAX_PICTURES 4096
/* How long a picture counts after it was drawn. */
#define PICTURE_SPAN_NS 500000000ull
/* How long a picture is remembered after it was drawn, for the drawings of each second. */
#define REMEMBERED_NS 2000000000ull
/* How long a picture counts as seen: at Automatic refresh a frame draws what
 * its budget holds, at least one picture, so 70 tiles at 30 fps take up to
 * 2.3 s to be drawn each once. */
#define SEEN_SPAN_NS 4000000000ull
#define SECOND_NS    1000000000ull

/* Displays change on the UI thread, texture renders in the graphics thread. */
static pthread_mutex_t census_mutex = PTHREAD_MUTEX_INITIALIZER;
static obs_display_t *module_displays[MAX_DISPLAYS];
static size_t module_display_count;
static gs_texrender_t *module_textures[MAX_TEXTURES];
static size_t module_texture_count;
/* What the module drew into its own texture renders, and when. */
struct picture {
	const void *drawn; /* the source, or &module_textures for the program output */
	uint64_t time;
	uint32_t this_second; /* drawings in `current_second` */
};
/* Every picture drawn in the last REMEMBERED_NS; those of the last PICTURE_SPAN_NS are counted. */
static struct picture pictures[MAX_PICTURES];
static size_t picture_count;
static size_t counted_pictures;
static size_t seen_pictures; /* of the last SEEN_SPAN_NS */
/* The second of the clock that the drawings are counted in, and the figures of the one before. */
static uint64_t current_second;
static uint32_t passes_this_second;
static uint32_t passes_last_second;
static uint32_t fewest_last_second;
/* Graphics thread only: between gs_texrender_begin and gs_texrender_end on one of the module's. */
static bool drawing_module_texture;
/* How many of the module's displays were made while the host had made none of its own. */
static size_t host_displays_made;
static size_t module_displays_early;
static bool pictures_added; /* since the census was last written */

static bool in_module(const void *address)
{
	static const char module_file[] = "/vantelo.so";
	Dl_info caller;
	if (!dladdr(address, &caller) || !caller.dli_fname)
		return false;
	size_t length = strlen(caller.dli_fname);
	size_t suffix = sizeof(module_file) - 1;
	return length >= suffix && strcmp(caller.dli_fname + length - suffix, module_file) == 0;
}

/* With census_mutex held. */
static void write_census(void)
{
	const char *path = getenv("VANTELO_PRELOAD_DISPLAYS");
	if (!path)
		return;
	size_t enabled = 0;
	for (size_t i = 0; i < module_display_count; i++)
		enabled += obs_display_enabled(module_displays[i]) ? 1 : 0;

	// Written whole and renamed, so a reader never sees half a line.
	char temporary[4096];
	snprintf(temporary, sizeof(temporary), "%s.new", path);
	FILE *file = fopen(temporary, "w");
	if (!file)
		return;
	fprintf(file, "live %zu enabled %zu pictures %zu early %zu passes %u fewest %u seen %zu\n",
		module_display_count, enabled, counted_pictures, module_displays_early, passes_last_second,
		fewest_last_second, seen_pictures);
	fclose(file);
	rename(temporary, path);
}

static bool counted(const obs_display_t *display)
{
	for (size_t i = 0; i < module_display_count; i++)
		if (module_displays[i] == display)
			return true;
	return false;
}

void obs_display_add_draw_callback(obs_display_t *display, void (*draw)(void *, uint32_t, uint32_t), void *param)
{
	static void (*next)(obs_display_t *, void (*)(void *, uint32_t, uint32_t), void *);
	if (!next)
		next = (void (*)(obs_display_t *, void (*)(void *, uint32_t, uint32_t), void *))preload_next_symbol(
			"obs_display_add_draw_callback");
	next(display, draw, param);
	pthread_mutex_lock(&census_mutex);
	if (display && in_module((const void *)draw) && !counted(display) && module_display_count < MAX_DISPLAYS) {
		module_displays[module_display_count++] = display;
		write_census();
	}
	pthread_mutex_unlock(&census_mutex);
}

void obs_display_destroy(obs_display_t *display)
{
	static void (*next)(obs_display_t *);
	if (!next)
		next = (void (*)(obs_display_t *))preload_next_symbol("obs_display_destroy");
	pthread_mutex_lock(&census_mutex);
	bool was_counted = false;
	for (size_t i = 0; i < module_display_count; i++) {
		if (module_displays[i] == display) {
			module_displays[i] = module_displays[--module_display_count];
			was_counted = true;
			break;
		}
	}
	pthread_mutex_unlock(&census_mutex);
	next(display);
	pthread_mutex_lock(&census_mutex);
	if (was_counted)
		write_census();
	pthread_mutex_unlock(&census_mutex);
}

void obs_display_set_enabled(obs_display_t *display, bool enable)
{
	static void (*next)(obs_display_t *, bool);
	if (!next)
		next = (void (*)(obs_display_t *, bool))preload_next_symbol("obs_display_set_enabled");
	next(display, enable);
	pthread_mutex_lock(&census_mutex);
	if (counted(display))
		write_census();
	pthread_mutex_unlock(&census_mutex);
}

gs_texrender_t *gs_texrender_create(enum gs_color_format format, enum gs_zstencil_format zsformat)
{
	static gs_texrender_t *(*next)(enum gs_color_format, enum gs_zstencil_format);
	if (!next)
		next = (gs_texrender_t * (*)(enum gs_color_format, enum gs_zstencil_format))
			preload_next_symbol("gs_texrender_create");
	gs_texrender_t *texrender = next(format, zsformat);
	pthread_mutex_lock(&census_mutex);
	if (texrender && in_module(__builtin_return_address(0)) && module_texture_count < MAX_TEXTURES) {
		module_textures[module_texture_count++] = texrender;
		write_census();
	}
	pthread_mutex_unlock(&census_mutex);
	return texrender;
}

void gs_texrender_destroy(gs_texrender_t *texrender)
{
	static void (*next)(gs_texrender_t *);
	if (!next)
		next = (void (*)(gs_texrender_t *))preload_next_symbol("gs_texrender_destroy");
	next(texrender);
	pthread_mutex_lock(&census_mutex);
	for (size_t i = 0; i < module_texture_count; i++) {
		if (module_textures[i] == texrender) {
			module_textures[i] = module_textures[--module_texture_count];
			if (module_texture_count == 0)
				picture_count = counted_pictures = 0;
			write_census();
			break;
		}
	}
	pthread_mutex_unlock(&census_mutex);
}

/* With census_mutex held. */
static bool is_module_texture(const gs_texrender_t *texrender)
{
	for (size_t i = 0; i < module_texture_count; i++)
		if (module_textures[i] == texrender)
			return true;
	return false;
}

bool gs_texrender_begin(gs_texrender_t *texrender, uint32_t cx, uint32_t cy)
{
	static bool (*next)(gs_texrender_t *, uint32_t, uint32_t);
	if (!next)
		next = (bool (*)(gs_texrender_t *, uint32_t, uint32_t))preload_next_symbol("gs_texrender_begin");
	bool begun = next(texrender, cx, cy);
	pthread_mutex_lock(&census_mutex);
	drawing_module_texture = begun && is_module_texture(texrender);
	pthread_mutex_unlock(&census_mutex);
	return begun;
}

/* With census_mutex held: at the first drawing in a new second of the clock,
 * takes the figures of the second before (none when a second passed without
 * drawings) and returns true. */
static bool start_second(uint64_t now)
{
	const uint64_t second = now / SECOND_NS;
	if (second == current_second)
		return false;
	uint32_t fewest = UINT32_MAX;
	for (size_t i = 0; i < picture_count; i++) {
		if (now - pictures[i].time <= REMEMBERED_NS && pictures[i].this_second < fewest)
			fewest = pictures[i].this_second;
		pictures[i].this_second = 0;
	}
	const bool next_second = second == current_second + 1;
	passes_last_second = next_second ? passes_this_second : 0;
	fewest_last_second = next_second && fewest != UINT32_MAX ? fewest : 0;
	passes_this_second = 0;
	current_second = second;
	return true;
}

/* Forgets the pictures not drawn lately; writes the census when the number
 * counted changed, or a second's figures did. */
void gs_texrender_end(gs_texrender_t *texrender)
{
	static void (*next)(gs_texrender_t *);
	if (!next)
		next = (void (*)(gs_texrender_t *))preload_next_symbol("gs_texrender_end");
	next(texrender);
	pthread_mutex_lock(&census_mutex);
	if (drawing_module_texture) {
		drawing_module_texture = false;
		const uint64_t now = os_gettime_ns();
		const bool new_second = start_second(now);
		passes_this_second++;
		const size_t before = counted_pictures;
		const size_t seen_before = seen_pictures;
		size_t kept = 0;
		counted_pictures = 0;
		for (size_t i = 0; i < picture_count; i++) {
			if (now - pictures[i].time <= SEEN_SPAN_NS)
				pictures[kept++] = pictures[i];
			if (now - pictures[i].time <= PICTURE_SPAN_NS)
				counted_pictures++;
		}
		picture_count = seen_pictures = kept;
		if (counted_pictures != before || seen_pictures != seen_before || pictures_added || new_second)
			write_census();
		pictures_added = false;
	}
	pthread_mutex_unlock(&census_mutex);
}

/* Graphics thread: a picture the module drew itself, `caller` being where the call came from. */
static void note_picture(const void *drawn, const void *caller)
{
	if (!drawing_module_texture || !in_module(caller))
		return;
	pthread_mutex_lock(&census_mutex);
	const uint64_t now = os_gettime_ns();
	if (start_second(now))
		write_census();
	bool found = false;
	for (size_t i = 0; i < picture_count && !found; i++) {
		if (pictures[i].drawn == drawn) {
			pictures[i].time = now;
			pictures[i].this_second++;
			found = true;
		}
	}
	if (!found && picture_count < MAX_PICTURES) {
		pictures[picture_count++] = (struct picture){drawn, now, 1};
		pictures_added = true;
	}
	pthread_mutex_unlock(&census_mutex);
}

void obs_source_video_render(obs_source_t *source)
{
	static void (*next)(obs_source_t *);
	if (!next)
		next = (void (*)(obs_source_t *))preload_next_symbol("obs_source_video_render");
	note_picture(source, __builtin_return_address(0));
	next(source);
}

void obs_render_main_texture(void)
{
	static void (*next)(void);
	if (!next)
		next = (void (*)(void))preload_next_symbol("obs_render_main_texture");
	note_picture(&module_textures, __builtin_return_address(0));
	next();
}

obs_display_t *obs_display_create(const struct gs_init_data *graphics_data, uint32_t background_color)
{
	static obs_display_t *(*next)(const struct gs_init_data *, uint32_t);
	if (!next)
		next = (obs_display_t * (*)(const struct gs_init_data *, uint32_t))
			preload_next_symbol("obs_display_create");
	obs_display_t *display = next(graphics_data, background_color);
	pthread_mutex_lock(&census_mutex);
	if (display) {
		if (!in_module(__builtin_return_address(0)))
			host_displays_made++;
		else if (host_displays_made == 0)
			module_displays_early++;
	}
	pthread_mutex_unlock(&census_mutex);
	return display;
}
