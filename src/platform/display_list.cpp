/*
 * Queries SDL for displays and modes, starting its video subsystem on demand. Listing first
 * gathers the usable modes, then passes them to DoubleDisplayModes, which removes duplicates and
 * assigns the formats.
 */
#include "platform/display_list.h"

#include <SDL.h>

#include <vector>

static int EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return 1;
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 ? 1 : 0;
}

int PlatformDisplayCount() {
  if (!EnsureVideo()) return 0;
  int n = SDL_GetNumVideoDisplays();
  return n < 0 ? 0 : n;
}

int PlatformDesktopMode(int display, PlatformDisplayMode* mode) {
  if (!EnsureVideo()) return 0;
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(display, &m) != 0 || m.w <= 0 || m.h <= 0) return 0;
  *mode = {(uint32_t)m.w, (uint32_t)m.h, (uint32_t)(m.refresh_rate > 0 ? m.refresh_rate : 0), DISPLAY_FORMAT_32};
  return 1;
}

int DoubleDisplayModes(const PlatformDisplayMode* in, int count, PlatformDisplayMode* out, int max) {
  int used = 0;
  // All 32-bit entries come before the 16-bit ones: two distinct modes give four entries, and a
  // max of 3 drops the last 16-bit one.
  for (uint32_t format : {(uint32_t)DISPLAY_FORMAT_32, (uint32_t)DISPLAY_FORMAT_16}) {
    for (int i = 0; i < count; ++i) {
      bool seen = false;
      // Looks only at earlier inputs, so the first of several equal modes is kept. The input's
      // Format is ignored.
      for (int j = 0; j < i && !seen; ++j)
        seen = in[j].Width == in[i].Width && in[j].Height == in[i].Height && in[j].RefreshRate == in[i].RefreshRate;
      if (seen) continue;
      if (used >= max) return used;
      out[used++] = {in[i].Width, in[i].Height, in[i].RefreshRate, format};
    }
  }
  return used;
}

int PlatformListDisplayModes(int display, PlatformDisplayMode* out, int max) {
  if (!EnsureVideo()) return 0;
  int n = SDL_GetNumDisplayModes(display);
  std::vector<PlatformDisplayMode> sdl;
  // SDL returns a negative count on error; the loop is then skipped and the result is 0.
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
    // An unknown refresh rate is stored as 0, and the format is filled in by the doubling.
    sdl.push_back({(uint32_t)m.w, (uint32_t)m.h, (uint32_t)(m.refresh_rate > 0 ? m.refresh_rate : 0), 0});
  }
  return DoubleDisplayModes(sdl.data(), (int)sdl.size(), out, max);
}
