// Colours kept as four-byte records and referred to by pointer, so that a text
// pointing at a palette entry follows that entry when it changes.
#pragma once
#include <cstdint>

struct Colour4 {
  uint8_t R, G, B, Extra;  // Extra is 0 for text and interface colours
};

void SetColour4(Colour4* colour, int r, int g, int b);
// Opaque ARGB: 0xFF000000 + r x 65536 + g x 256 + b.
inline uint32_t PackArgb(int r, int g, int b) {
  return 0xFF000000u + (uint32_t)r * 65536u + (uint32_t)g * 256u + (uint32_t)b;
}
inline uint32_t PackArgb(const Colour4& c) { return PackArgb(c.R, c.G, c.B); }

// The standard text colours; FlashRed, FlashGreen and FlashBlue are rewritten
// by the frame loop every frame so they alternate every half second.
struct TextPaletteEntries {
  Colour4 Black, Red, Green, Yellow, Blue, Magenta, Cyan, White, Grey;
  Colour4 LightRed, LightGreen, LightYellow, LightBlue, LightMagenta, LightCyan;
  Colour4 Orange, Peach, Amber, LightGrey, DarkGrey, Salmon, LeafGreen, SteelBlue;
  Colour4 FlashRed, FlashGreen, FlashBlue;
};
extern TextPaletteEntries TextPalette;

// Fills the palette (start-up).
void InitTextPalette();
