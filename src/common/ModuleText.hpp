#pragma once

#include <QString>

// The text of a locale key in the module's current locale, or the key itself
// when it has no translation.
QString moduleText(const char *key);
