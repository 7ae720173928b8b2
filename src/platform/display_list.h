// The display modes of the screens attached, as the device layer lists them.
// SDL names no 16-bit modes and no "default" refresh, so every mode it
// reports is listed twice: with the 32-bit (X8R8G8B8, 22) and with the 16-bit
// (R5G6B5, 23) back-buffer format.
#pragma once
#include <cstdint>

struct PlatformDisplayMode {
  uint32_t Width, Height, RefreshRate, Format;
};

enum { DISPLAY_FORMAT_32 = 22, DISPLAY_FORMAT_16 = 23 };

int PlatformDisplayCount();
// The desktop's mode of a display (format 22); 0 when unknown.
int PlatformDesktopMode(int display, PlatformDisplayMode* mode);
// Every mode of a display, each twice; returns the number written (at most max).
int PlatformListDisplayModes(int display, PlatformDisplayMode* out, int max);
// The doubling itself: each distinct width, height and refresh of the input
// once with each format, in input order.
int DoubleDisplayModes(const PlatformDisplayMode* in, int count, PlatformDisplayMode* out, int max);
