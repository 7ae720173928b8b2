// A four-byte colour: red, green, blue and an extra byte (0 for text and
// interface colours).
#pragma once
#include <cstdint>

struct Colour4 {
  uint8_t R, G, B, Extra;
};
