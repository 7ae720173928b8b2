// What the user's environment tells the program.
#pragma once
#include <string>

// The value of an environment variable; null when it is not set.
const char* EnvironmentValue(const char* name);
// The user's own configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config (the home folder from $HOME, or from the
// user database when that is not absolute). Empty when there is none.
std::string UserConfigFolder();
