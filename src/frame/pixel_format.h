// The packers that follow the back buffer's pixel format.
#pragma once
#include <cstdint>

extern int BackBufferBitsPerPixel;
// Sets the back buffer's bits per pixel and the surface packer for a device
// format, and names the format ("unknown" leaves both as they were).
const char* SelectPixelFormatCallbacks(uint32_t format);
// 1 when the device's back-buffer format differs from the one last selected.
int PixelFormatChanged();
