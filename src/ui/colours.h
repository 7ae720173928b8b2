// Colours: the four-byte colour record, the packers that turn r, g, b into
// vertex colours and surface pixels, the text palette and the car colour
// schemes with their files "data\settings\%s_%s.col".
#pragma once
#include <cstdint>

struct BinaryFile;

// Red, green, blue and an extra byte (0 for text and interface colours; in lit
// colours bit 0 marks a colour that is not lit). Read as a little-endian word
// with extra 0 it is a Windows colour value, red in the low byte.
struct Colour4 {
  uint8_t R = 0, G = 0, B = 0, Extra = 0;
};

void SetColour4(Colour4* colour, int r, int g, int b);
void ReadColour4(Colour4* colour, BinaryFile& file);
void WriteColour4(const Colour4* colour, BinaryFile& file);

uint32_t PackArgb(int r, int g, int b);
inline uint32_t PackArgb(const Colour4& c) { return PackArgb(c.R, c.G, c.B); }
uint32_t PackPixel888(int r, int g, int b);
uint32_t PackPixel565(int r, int g, int b);
uint32_t PackPixel555(int r, int g, int b);
void UnpackPixel565(uint32_t pixel, int* r, int* g, int* b);
void UnpackPixel555(uint32_t pixel, int* r, int* g, int* b);

// Chosen at graphics set-up from the back-buffer format. Vertex colours are
// always PackArgb; surface pixels follow the display's format.
using ColourPacker = uint32_t (*)(int r, int g, int b);
extern ColourPacker PackVertexColour;
extern ColourPacker PackSurfacePixel;
// Picks PackSurfacePixel for a back buffer of 32, 16 (R5G6B5) or 15 (X1R5G5B5) bits.
void SelectSurfacePacker(int bits);

// The text palette. Texts, message lines and interface elements point at its
// entries, so they follow the three flashing entries as they change.
struct TextPaletteEntries {
  Colour4 Black, Red, Green, Yellow, Blue, Magenta, Cyan, White, Grey, LightRed, LightGreen,
      LightYellow, LightBlue, LightMagenta, LightCyan, Orange, Peach, Amber, LightGrey, DarkGrey,
      Salmon, LeafGreen, SteelBlue;
  Colour4 FlashRed, FlashGreen, FlashBlue;
};
extern TextPaletteEntries TextPalette;
// The entries by their own names.
extern Colour4 &Black, &Red, &Green, &Yellow, &Blue, &Magenta, &Cyan, &White, &Grey, &LightRed,
    &LightGreen, &LightYellow, &LightBlue, &LightMagenta, &LightCyan, &Orange, &Peach, &Amber,
    &LightGrey, &DarkGrey, &Salmon, &LeafGreen, &SteelBlue, &FlashRed, &FlashGreen, &FlashBlue;

void InitTextPalette();
// Once a frame, right after the game clock advances.
void UpdateFlashingColours(uint32_t gameTime);

// The colour scheme of one car (48 bytes in files and records).
struct ColourConfig {
  char Name[16] = {};
  Colour4 First[4];
  Colour4 Second[4];

  // The file "data\settings\%s_%s.col" (magic "KVOCFG", version 250).
  int Save(const char* path) const;
  // 1 on success; 0 when the file is missing, damaged or needs a later reader,
  // and then the record is unchanged.
  int Load(const char* path);
  // The 48-byte body alone, also used inside other records.
  void Write(BinaryFile& file) const;
  void Read(BinaryFile& file);
  int Differs(const ColourConfig& other) const;
};
