/*
 * Looks up a module text and converts it from UTF-8.
 */
#include "common/ModuleText.hpp"

#include <obs-module.h>

QString moduleText(const char *key)
{
	return QString::fromUtf8(obs_module_text(key));
}
