/*
 * Packs colours for vertices and surfaces, owns the text palette, and loads and saves car colour
 * schemes. PackSurfacePixel is a function pointer that SelectSurfacePacker switches by display
 * depth. InitTextPalette must run before the palette is used, since its entries start as zeros;
 * UpdateFlashingColours then rewrites three of them over time. Scheme records go through
 * BinaryFile with the same body whether they stand alone or inside another record.
 */
#include "ui/colours.h"

#include <cstring>

#include "frame/binary_file.h"
#include "frame/screen.h"

void SetColour4(Colour4* colour, int r, int g, int b) {
  colour->R = (uint8_t)r;
  colour->G = (uint8_t)g;
  colour->B = (uint8_t)b;
  colour->Extra = 0;
}

void ReadColour4(Colour4* colour, BinaryFile& file) {
  colour->R = (uint8_t)file.ReadByte();
  colour->G = (uint8_t)file.ReadByte();
  colour->B = (uint8_t)file.ReadByte();
  colour->Extra = (uint8_t)file.ReadByte();
}

void WriteColour4(const Colour4* colour, BinaryFile& file) {
  file.WriteByte(colour->R);
  file.WriteByte(colour->G);
  file.WriteByte(colour->B);
  file.WriteByte(colour->Extra);
}

// The alpha byte is fixed at 255. Channels are added without masking, so each must lie in 0 to 255
// or it would spill into its neighbour; the same goes for the packers below.
uint32_t PackArgb(int r, int g, int b) {
  return 0xFF000000u + (uint32_t)r * 65536u + (uint32_t)g * 256u + (uint32_t)b;
}
uint32_t PackPixel888(int r, int g, int b) { return (uint32_t)r * 65536u + (uint32_t)g * 256u + (uint32_t)b; }
// Green keeps six bits: clearing the low two and multiplying by 8 puts them at bits 5 to 10. White
// gives 63488 + 2016 + 31 = 65535.
uint32_t PackPixel565(int r, int g, int b) {
  return (uint32_t)(r / 8) * 2048u + (uint32_t)(g & ~3) * 8u + (uint32_t)(b / 8);
}
// Green keeps five bits here, at bits 5 to 9; white gives 31744 + 992 + 31 = 32767.
uint32_t PackPixel555(int r, int g, int b) {
  return (uint32_t)(r / 8) * 1024u + (uint32_t)(g & ~7) * 4u + (uint32_t)(b / 8);
}

// Takes the upper five of green's six bits, so all three channels come back in steps of 8 and
// white returns as 248, 248, 248.
void UnpackPixel565(uint32_t pixel, int* r, int* g, int* b) {
  *r = (int)((pixel >> 11) & 31) * 8;
  *g = (int)((pixel >> 6) & 31) * 8;
  *b = (int)(pixel & 31) * 8;
}
void UnpackPixel555(uint32_t pixel, int* r, int* g, int* b) {
  *r = (int)((pixel >> 10) & 31) * 8;
  *g = (int)((pixel >> 5) & 31) * 8;
  *b = (int)(pixel & 31) * 8;
}

// The pointer's type selects the three-integer overload of PackArgb.
ColourPacker PackVertexColour = PackArgb;
ColourPacker PackSurfacePixel = PackPixel565;

void SelectSurfacePacker(int bits) {
  // Depths of 24 and more share the 888 layout; anything below 24 other than 15 gets 565.
  PackSurfacePixel = bits >= 24 ? PackPixel888 : bits == 15 ? PackPixel555 : PackPixel565;
}

TextPaletteEntries TextPalette;
// These are references into TextPalette, not copies: a change through either name shows in both,
// and pointers to either are equal.
Colour4 &Black = TextPalette.Black, &Red = TextPalette.Red, &Green = TextPalette.Green,
        &Yellow = TextPalette.Yellow, &Blue = TextPalette.Blue, &Magenta = TextPalette.Magenta,
        &Cyan = TextPalette.Cyan, &White = TextPalette.White, &Grey = TextPalette.Grey,
        &LightRed = TextPalette.LightRed, &LightGreen = TextPalette.LightGreen,
        &LightYellow = TextPalette.LightYellow, &LightBlue = TextPalette.LightBlue,
        &LightMagenta = TextPalette.LightMagenta, &LightCyan = TextPalette.LightCyan,
        &Orange = TextPalette.Orange, &Peach = TextPalette.Peach, &Amber = TextPalette.Amber,
        &LightGrey = TextPalette.LightGrey, &DarkGrey = TextPalette.DarkGrey,
        &Salmon = TextPalette.Salmon, &LeafGreen = TextPalette.LeafGreen,
        &SteelBlue = TextPalette.SteelBlue, &FlashRed = TextPalette.FlashRed,
        &FlashGreen = TextPalette.FlashGreen, &FlashBlue = TextPalette.FlashBlue;

void InitTextPalette() {
  struct Entry {
    Colour4* Colour;
    uint8_t R, G, B;
  };
  const Entry entries[] = {
      {&Black, 0, 0, 0},           {&Red, 255, 0, 0},           {&Green, 0, 255, 0},
      {&Yellow, 255, 255, 0},      {&Blue, 0, 0, 255},          {&Magenta, 255, 0, 255},
      {&Cyan, 0, 255, 255},        {&White, 255, 255, 255},     {&Grey, 148, 148, 148},
      {&LightRed, 250, 140, 120},  {&LightGreen, 160, 255, 160}, {&LightYellow, 255, 255, 160},
      {&LightBlue, 160, 160, 255}, {&LightMagenta, 250, 160, 250}, {&LightCyan, 160, 250, 250},
      {&Orange, 255, 160, 60},     {&Peach, 255, 210, 160},     {&Amber, 255, 200, 80},
      {&LightGrey, 200, 200, 200}, {&DarkGrey, 32, 32, 32},     {&Salmon, 230, 110, 90},
      {&LeafGreen, 100, 220, 60},  {&SteelBlue, 120, 150, 220},
  };
  for (const Entry& e : entries) SetColour4(e.Colour, e.R, e.G, e.B);
  // Comes last because the flashing entries are copied from the colours set above.
  UpdateFlashingColours(0);
}

void UpdateFlashingColours(uint32_t gameTime) {
  // Remainders 0 to 500 give the base colours and 501 to 999 the bright ones: a time of 1500 is
  // still base, 1501 is bright.
  bool bright = gameTime % 1000 > 500;
  FlashRed = bright ? LightRed : Red;
  FlashGreen = bright ? LeafGreen : Green;
  FlashBlue = bright ? LightYellow : SteelBlue;
}

static const char kColourMagic[] = "KVOCFG";
static const int kColourVersion = 250;

int ColourConfig::Save(const char* path) const {
  BinaryFile file;
  // No Close is needed after a failed Create; after a good one, Close gives the result of the
  // save.
  if (!file.Create(CurrentScreen, path, kColourMagic, 0, kColourVersion)) return 0;
  Write(file);
  return file.Close();
}

int ColourConfig::Load(const char* path) {
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(CurrentScreen, path, kColourMagic, &reserved, &version, kColourVersion, 0)) return 0;
  // Reading goes into a separate record, because Read overwrites fields as it goes and may meet
  // the end of the file halfway.
  ColourConfig read;
  read.Read(file);
  // A file that ends inside the record is damaged: keep what we had.
  int complete = !file.PastEnd;
  file.Close();
  if (!complete) return 0;
  *this = read;
  return 1;
}

void ColourConfig::Write(BinaryFile& file) const {
  char name[16] = {};
  // Copies only up to the first zero, so leftovers behind the text do not reach the file. The body
  // is 16 bytes of name and twice 16 of colours.
  memcpy(name, Name, strnlen(Name, sizeof Name));
  file.WriteBytes(name, 16);
  for (const Colour4& c : First) WriteColour4(&c, file);
  for (const Colour4& c : Second) WriteColour4(&c, file);
}

// Applied to R, G and B on reading, but not to Extra: 5 becomes 10 and 200 becomes 160.
static uint8_t ClampSchemeChannel(uint8_t v) { return v < 10 ? 10 : v > 160 ? 160 : v; }

void ColourConfig::Read(BinaryFile& file) {
  file.ReadBytes(Name, 16);
  // Together with the clearing below, this cuts the name at its first dot: "AB.C" becomes "AB"
  // followed by zeros.
  for (char& c : Name)
    if (c == '.') c = 0;
  // Names are at most 15 characters, and nothing follows the end of the text,
  // so a record read back equals the one written.
  Name[15] = 0;
  for (size_t i = strlen(Name); i < sizeof Name; ++i) Name[i] = 0;
  for (Colour4* group : {First, Second})
    for (int i = 0; i < 4; ++i) {
      Colour4& c = group[i];
      ReadColour4(&c, file);
      c.R = ClampSchemeChannel(c.R);
      c.G = ClampSchemeChannel(c.G);
      c.B = ClampSchemeChannel(c.B);
    }
}

// Compares all 16 name bytes, including those behind the terminator, so equal names match only
// when their tails are equal too. Extra counts in the colours.
int ColourConfig::Differs(const ColourConfig& other) const {
  return memcmp(Name, other.Name, sizeof Name) != 0 || memcmp(First, other.First, sizeof First) != 0 ||
                 memcmp(Second, other.Second, sizeof Second) != 0
             ? 1
             : 0;
}
