/*
 * Test-only preload library for the real-OBS end-to-end test. It never ships
 * and is never installed.
 *
 * The module declares and checks for libobs 33.0.0, while the newest OBS
 * Studio that can be installed is 32.2. Two version checks stand between the
 * module and that host, and this library lets each of them pass for the module
 * alone, logging every time it does:
 *
 * - libobs's check: before loading a module, libobs looks up the module's
 *   obs_module_ver through os_dlsym and refuses a module that declares a newer
 *   major.minor version than its own. For that one lookup on the module's
 *   handle, the library answers with a function that reports libobs's own
 *   version in place of the module's.
 * - the module's check: the module's calls of obs_get_version are answered
 *   with the version the module declares.
 *
 * VANTELO_PRELOAD_CHECKS=libobs passes only libobs's check, so that the
 * module's own check can be seen declining.
 */
#define _GNU_SOURCE
#include "preload.h"

#include <obs.h>
#include <util/platform.h>

#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char module_file[] = "/vantelo.so";
static uint32_t declared_version;

static bool is_module_path(const char *path)
{
	size_t length = path ? strlen(path) : 0;
	size_t suffix = sizeof(module_file) - 1;
	return length >= suffix && strcmp(path + length - suffix, module_file) == 0;
}

static bool pass_module_check(void)
{
	const char *checks = getenv("VANTELO_PRELOAD_CHECKS");
	return !checks || strcmp(checks, "libobs") != 0;
}

void *preload_next_symbol(const char *name)
{
	void *symbol = dlsym(RTLD_NEXT, name);
	if (!symbol) {
		fprintf(stderr, "[preload] %s not found after the preload library\n", name);
		abort();
	}
	return symbol;
}

static uint32_t host_version(void)
{
	static uint32_t (*next)(void);
	if (!next)
		next = (uint32_t(*)(void))preload_next_symbol("obs_get_version");
	return next();
}

static void log_version(const char *what, uint32_t from, uint32_t to)
{
	fprintf(stderr, "[version preload] %s: %u.%u.%u answered as %u.%u.%u\n", what, from >> 24, (from >> 16) & 0xff,
		from & 0xffff, to >> 24, (to >> 16) & 0xff, to & 0xffff);
}

static uint32_t module_version_for_libobs(void)
{
	uint32_t host = host_version() & 0xffff0000u;
	log_version("libobs's check of vantelo.so's obs_module_ver", declared_version, host);
	return host;
}

void *os_dlsym(void *module, const char *func)
{
	static void *(*next)(void *, const char *);
	if (!next)
		next = (void *(*)(void *, const char *))preload_next_symbol("os_dlsym");
	void *symbol = next(module, func);

	struct link_map *map = NULL;
	if (!symbol || !module || strcmp(func, "obs_module_ver") != 0 || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 ||
	    !map || !is_module_path(map->l_name))
		return symbol;
	declared_version = ((uint32_t(*)(void))symbol)();
	return (void *)module_version_for_libobs;
}

uint32_t obs_get_version(void)
{
	uint32_t host = host_version();
	Dl_info caller;
	if (!declared_version || !pass_module_check() || !dladdr(__builtin_return_address(0), &caller) ||
	    !is_module_path(caller.dli_fname))
		return host;
	log_version("vantelo.so's check of obs_get_version", host, declared_version);
	return declared_version;
}
