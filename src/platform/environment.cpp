/*
 * Looks up environment variables and derives the configuration folder from them.
 */
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

const char* EnvironmentValue(const char* name) { return name ? getenv(name) : nullptr; }

std::string UserConfigFolder() {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = getenv("HOME");
  if (!home || home[0] != '/') {
    // The user database is asked only when HOME is missing, empty or relative.
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  return home ? std::string(home) + "/.config" : std::string();
}
