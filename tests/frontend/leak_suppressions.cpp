// The program's frames draw through Mesa here too: the same held libraries
// and suppressions as the graphics tests, and the real window's X11 video
// driver, whose session-bus connection keeps a buffer the bus library never
// frees.
#include <cstdio>

#define __lsan_default_suppressions GraphicsLeakSuppressions
#include "graphics/leak_suppressions.cpp"
#undef __lsan_default_suppressions

extern "C" const char* __lsan_default_suppressions() {
  static char all[512];
  if (!all[0]) snprintf(all, sizeof all, "%sleak:libdbus-1.so\n", GraphicsLeakSuppressions());
  return all;
}
