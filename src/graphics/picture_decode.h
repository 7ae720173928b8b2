// JPEG and BMP pictures decoded into 32-bit pixels (bytes red, green, blue, alpha).
#pragma once
#include <cstddef>
#include <cstdint>

// Null for anything but a readable JPEG or BMP of at most 16384 x 16384.
uint8_t* DecodePicture(const uint8_t* bytes, size_t size, int* width, int* height);
void FreePicture(uint8_t* pixels);
