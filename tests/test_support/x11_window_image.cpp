// The window's picture as the X server holds it, read through Xlib, which is
// loaded here so that only this test path needs it.
#include "test_support/x11_window_image.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

// The outputs are written only when 1 is returned.
int ReadX11WindowImage(SDL_Window* window, std::vector<uint32_t>* pixels, int* width, int* height) {
  SDL_SysWMinfo info;
  // SDL fills the record only if it carries the version the caller was built with.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);
  if (!x11) return 0;
  typedef XImage* (*GetImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  typedef int (*Sync)(Display*, Bool);
  auto getImage = (GetImage)dlsym(x11, "XGetImage");
  auto sync = (Sync)dlsym(x11, "XSync");
  if (!getImage || !sync) return 0;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w <= 0 || h <= 0) return 0;
  // Waits until the server has handled the requests sent so far, so the image includes the last
  // drawing; False keeps queued events.
  sync(info.info.x11.display, False);
  XImage* image = getImage(info.info.x11.display, info.info.x11.window, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!image) return 0;
  const int ok = image->bits_per_pixel == 32;
  if (ok) {
    pixels->resize((size_t)w * (size_t)h);
    for (int y = 0; y < h; ++y) {
      // Rows may be padded, so the step is bytes_per_line, not w * 4.
      const uint32_t* row = (const uint32_t*)(image->data + (size_t)y * (size_t)image->bytes_per_line);
      // The top byte carries no colour and is forced to FF: 0x00123456 becomes 0xFF123456.
      for (int x = 0; x < w; ++x) (*pixels)[(size_t)y * (size_t)w + (size_t)x] = 0xFF000000u | (row[x] & 0xFFFFFFu);
    }
    *width = w;
    *height = h;
  }
  // A macro that calls through the image itself, so it needs no dlsym.
  XDestroyImage(image);
  return ok;
}

