// JPEG pictures decoded by libjpeg-turbo into 32-bit pixels (bytes red, green,
// blue, alpha 255), rows top first.
#pragma once
#include <cstddef>
#include <cstdint>

// The pixels, allocated with malloc (the caller frees them with free), or
// null when the bytes are not a JPEG picture the decoder can read in full or
// when either side exceeds maxSide. Damage the decoder can step over (such
// as stray bytes between segments or data cut short at the end) still gives
// a picture; a damaged header, table or scan gives null.
uint8_t* DecodeJpeg(const uint8_t* bytes, size_t size, int maxSide, int* width, int* height);
