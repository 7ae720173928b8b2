// Writing the values of the configuration keys in their file form.
#pragma once
#include <cstdio>

#include "frame/config_keys.h"

// Writes the key text followed by its value in the kind's format and a line
// feed. Passwords are written only in their protected form (empty when no
// key can be had). Returns 0 when a password could not be protected.
int WriteConfigValue(FILE* file, const ConfigKey& key);
