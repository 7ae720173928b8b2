/*
 * Loads the tracker library from a named folder and hands out its entry points as function
 * pointers, all or none. The handle of the loaded library is kept in one static, so loading again
 * first unloads the old one. Pointers from an earlier load must not be called after that.
 */
#include "platform/head_tracker_library.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "platform/window.h"

static void* Library = nullptr;

template <typename F>
static bool Find(void* library, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(library, name));
  return *out != nullptr;
}

int PlatformLoadHeadTracker(const char* folder, HeadTrackerEntries* out) {
  PlatformUnloadHeadTracker();
  // On failure the caller is left with null pointers, not stale ones.
  memset(out, 0, sizeof *out);
  if (!folder || !folder[0]) return 1;
  std::string path(folder);
  if (path.back() != '/') path += '/';
  path += "NPClient.so";
  // The path contains a slash, so dlopen does not search. RTLD_NOW makes unresolved symbols fail
  // here instead of at a later call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return 1;
  HeadTrackerEntries e;
  // The search stops at the first missing name and leaves e partly filled, so e is copied out only
  // on success.
  const bool all = Find(library, "NP_RegisterWindowHandle", &e.RegisterWindowHandle) &&
                   Find(library, "NP_UnregisterWindowHandle", &e.UnregisterWindowHandle) &&
                   Find(library, "NP_RegisterProgramProfileID", &e.RegisterProgramProfileID) &&
                   Find(library, "NP_QueryVersion", &e.QueryVersion) &&
                   Find(library, "NP_RequestData", &e.RequestData) && Find(library, "NP_GetData", &e.GetData) &&
                   Find(library, "NP_StartCursor", &e.StartCursor) && Find(library, "NP_StopCursor", &e.StopCursor) &&
                   Find(library, "NP_ReCenter", &e.ReCenter) &&
                   Find(library, "NP_StartDataTransmission", &e.StartDataTransmission) &&
                   Find(library, "NP_StopDataTransmission", &e.StopDataTransmission);
  if (!all) {
    dlclose(library);
    return 2;
  }
  Library = library;
  *out = e;
  return 0;
}

void PlatformUnloadHeadTracker() {
  if (Library) dlclose(Library);
  Library = nullptr;
}

void* PlatformHeadTrackerWindow() { return PlatformWindow(); }
