/*
 * Shared by the parts of the test-only real-OBS preload library.
 */
#pragma once

/* The definition that the preload library stands in front of; aborts when there is none. */
void *preload_next_symbol(const char *name);
