/*
 * Keeps the interface colours and opacities in globals and carries them to and from a text file.
 * One table row per setting ties a key to its global and default, so resetting, reading and
 * writing all use the same order. Loading sets the defaults first, lets keys found in the file
 * override them, and then works out the packed alphas again.
 */
#include "ui/interface_colours.h"

#include <cmath>
#include <cstdio>

#include "frame/config_reader.h"
#include "frame/replace_file.h"
#include "platform/files.h"

float BigOpacity = 0.3f, ButtonOpacity = 0.4f;
Colour4 BigCol, ButtonCol, TitleGrey, BigText, TextUnselected, TextSelected, TextUnavailable, TextString,
    ButtonGreen, ButtonRed, ButtonAlt;
uint32_t ButtonAlpha = 0, BigAlpha = 0;

static const char* const kFileName = "interface_cfg.txt";

// Each key ends in the space that parts it from its value in the file; index i here and in
// kSettings must mean the same setting.
const char* const InterfaceColourKeys[INTERFACE_COLOUR_KEY_COUNT] = {
    "Big Opacity ",     "Big Col ",      "Button Opacity ",   "Button Col ",    "Title Grey ",
    "Big Text ",        "Text Unselected ", "Text Selected ", "Text Unavailable ", "Text String ",
    "Button Green ",    "Button Red ",   "Button Alt "};

// In file order; an opacity where Colour is null.
struct InterfaceSetting {
  float* Opacity;
  Colour4* Colour;
  float DefaultOpacity;
  uint8_t R, G, B;
};
static const InterfaceSetting kSettings[INTERFACE_COLOUR_KEY_COUNT] = {
    {&BigOpacity, nullptr, 0.3f, 0, 0, 0},       {nullptr, &BigCol, 0, 5, 0, 0},
    {&ButtonOpacity, nullptr, 0.4f, 0, 0, 0},    {nullptr, &ButtonCol, 0, 200, 200, 200},
    {nullptr, &TitleGrey, 0, 218, 255, 87},      {nullptr, &BigText, 0, 186, 200, 204},
    {nullptr, &TextUnselected, 0, 0, 0, 0},      {nullptr, &TextSelected, 0, 255, 255, 255},
    {nullptr, &TextUnavailable, 0, 114, 114, 111}, {nullptr, &TextString, 0, 48, 166, 236},
    {nullptr, &ButtonGreen, 0, 117, 179, 77},    {nullptr, &ButtonRed, 0, 210, 98, 32},
    {nullptr, &ButtonAlt, 0, 180, 180, 30}};

void SetInterfaceColourDefaults() {
  for (const InterfaceSetting& s : kSettings) {
    if (s.Opacity) *s.Opacity = s.DefaultOpacity;
    else *s.Colour = Colour4{s.R, s.G, s.B, 0};
  }
  ComputeInterfaceAlphas();
}

static uint32_t AlphaOf(float opacity) {
  // Written negated so that NaN, which fails this comparison, also becomes 0.
  if (!(opacity >= 0)) opacity = 0;
  if (opacity > 1) opacity = 1;
  // 0.4 gives 102, so 0x66000000; the cast comes before the shift because 255 << 24 overflows a
  // signed 32-bit value.
  return (uint32_t)std::lround(opacity * 255) << 24;
}

void ComputeInterfaceAlphas() {
  ButtonAlpha = AlphaOf(ButtonOpacity);
  BigAlpha = AlphaOf(BigOpacity);
}

static void ReadSetting(int index, FILE* file, void*) {
  const InterfaceSetting& s = kSettings[index];
  if (s.Opacity) {
    ReadClampedFloat(file, s.Opacity, 0, 1);
    return;
  }
  int r = 0, g = 0, b = 0;
  // Read into locals so that fewer than three numbers leave the colour unchanged.
  if (fscanf(file, "%d%d%d", &r, &g, &b) == 3) {
    s.Colour->R = (uint8_t)r;  // outside 0..255: modulo 256
    s.Colour->G = (uint8_t)g;
    s.Colour->B = (uint8_t)b;
  }
}

void LoadInterfaceColours() {
  // Also computes the alphas, so returning early on a missing file leaves a complete set.
  SetInterfaceColourDefaults();
  FILE* file = OpenFile(kFileName, "r");
  if (!file) return;
  ScanKeyFile(file, InterfaceColourKeys, INTERFACE_COLOUR_KEY_COUNT, ReadSetting, nullptr);
  fclose(file);
  ComputeInterfaceAlphas();
}

int SaveInterfaceColours() {
  ReplacingFile out;
  BeginReplacingFile(&out, kFileName, "w");
  if (!out.File) return 0;
  int ok = 1;
  for (int i = 0; i < INTERFACE_COLOUR_KEY_COUNT && ok; ++i) {
    const InterfaceSetting& s = kSettings[i];
    // Two decimals are kept, so 0.333 comes back as 0.33 after a reload.
    if (s.Opacity) ok = fprintf(out.File, "%s%.2f\n", InterfaceColourKeys[i], *s.Opacity) > 0;
    else ok = fprintf(out.File, "%s%d %d %d\n", InterfaceColourKeys[i], s.Colour->R, s.Colour->G, s.Colour->B) > 0;
  }
  if (!ok) {
    AbandonReplacingFile(&out);
    return 0;
  }
  return FinishReplacingFile(&out);
}
