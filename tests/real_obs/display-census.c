/*
 * Test-only part of the real-OBS preload library: it keeps a census of the
 * displays of vantelo.so that exist, and of how many of them the host would
 * render (obs_display_enabled), and writes it to the file named by
 * VANTELO_PRELOAD_DISPLAYS after every change the module makes:
 *
 *     live 12 enabled 4
 *
 * A display is the module's when the draw callback added to it lies in
 * vantelo.so; the host's own displays are left out. (The caller's address would
 * not do: a call in tail position returns straight to the caller's caller.)
 * Every call is passed on to libobs unchanged.
 */
#define _GNU_SOURCE
#include "preload.h"

#include <obs.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_DISPLAYS 4096

static obs_display_t *module_displays[MAX_DISPLAYS];
static size_t module_display_count;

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
	fprintf(file, "live %zu enabled %zu\n", module_display_count, enabled);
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
	if (display && in_module((const void *)draw) && !counted(display) && module_display_count < MAX_DISPLAYS) {
		module_displays[module_display_count++] = display;
		write_census();
	}
}

void obs_display_destroy(obs_display_t *display)
{
	static void (*next)(obs_display_t *);
	if (!next)
		next = (void (*)(obs_display_t *))preload_next_symbol("obs_display_destroy");
	bool was_counted = false;
	for (size_t i = 0; i < module_display_count; i++) {
		if (module_displays[i] == display) {
			module_displays[i] = module_displays[--module_display_count];
			was_counted = true;
			break;
		}
	}
	next(display);
	if (was_counted)
		write_census();
}

void obs_display_set_enabled(obs_display_t *display, bool enable)
{
	static void (*next)(obs_display_t *, bool);
	if (!next)
		next = (void (*)(obs_display_t *, bool))preload_next_symbol("obs_display_set_enabled");
	next(display, enable);
	if (counted(display))
		write_census();
}
