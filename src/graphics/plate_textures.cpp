// Number plates: 24 plate texts drawn with the vector font, four to a texture.
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/config_shared_values.h"
#include "frame/globals.h"
#include "graphics/materials.h"
#include "graphics/shared_textures.h"
#include "graphics/textures.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/message_lines.h"
#include "ui/soft_fill.h"
#include "ui/text_draw.h"
#include "ui/text_markup.h"

// Slot s belongs to pair s / 4 and is row s % 4 of its texture: slot 6 is row 2 of pair 1. A slot
// is free while Uses is 0, even if Text still holds an old plate.
PlateSlot PlateSlots[PlateSlotCount];
PlateTexturePair PlateTextures[PlatePairCount];

int SharedGraphicsAvailable();
Texture* CreateImageTexture(const char* name, const uint8_t* rgba, int side, int sizeLimit);
Texture* CreatePlainTexture(const char* name, const Colour4& colour, int alpha);

enum { PlateSurfaceSide = 512, PlateRows = 128 };
static const float PlateTextSize = 0.453125f;

void ClearPlates() {
  for (PlateSlot& slot : PlateSlots) slot = PlateSlot();
  for (PlateTexturePair& pair : PlateTextures) pair = PlateTexturePair();
}

// Text holds 8 bytes and has no terminating zero when the plate has 8 letters, so the copy needs a
// ninth byte.
static void PlateText(int slot, char out[9]) {
  memcpy(out, PlateSlots[slot].Text, 8);
  out[8] = 0;
}

// strncpy fills the key with zeros up to 8 bytes, so whole records can be compared. Letters past
// the eighth are ignored, and null counts as the empty text. The slot found may be a free one:
// callers have to check Uses.
int FindPlateSlot(const char* text) {
  char key[8] = {};
  strncpy(key, text ? text : "", 8);
  for (int s = 0; s < PlateSlotCount; ++s)
    if (!memcmp(PlateSlots[s].Text, key, 8)) return s;
  return -1;
}

// Users of the same text share one slot and count in Uses. Each handle has to go back once through
// ReleasePlateHandle.
int GetPlateHandle(const char* text) {
  int s = FindPlateSlot(text);
  if (s >= 0 && PlateSlots[s].Uses > 0) {
    RenderPlateTextures(s / 4);
    ++PlateSlots[s].Uses;
    return s;
  }
  for (s = 0; s < PlateSlotCount; ++s)
    if (PlateSlots[s].Uses == 0) {
      RenderPlateTextures(s / 4);
      // Nothing is drawn here: the flag makes the next UpdatePlateTextures redraw all four plates
      // of the pair.
      PlateTextures[s / 4].Changed = 1;
      memset(PlateSlots[s].Text, 0, 8);
      strncpy(PlateSlots[s].Text, text ? text : "", 8);
      PlateSlots[s].Uses = 1;
      return s;
    }
  // With no free slot the caller gets slot 0, whatever its text. Its use is counted too, so a
  // later release stays balanced.
  AddErrorMessage("GetPlateHandle failed");
  RenderPlateTextures(0);
  ++PlateSlots[0].Uses;
  return 0;
}

// The text and its picture stay after the last release, until GetPlateHandle gives the slot to
// another plate.
void ReleasePlateHandle(int slot) {
  if (slot < 0 || slot >= PlateSlotCount || PlateSlots[slot].Uses <= 0) {
    AddErrorMessage("ReleasePlateHandle failed");
    return;
  }
  --PlateSlots[slot].Uses;
}

static void PairNames(int pair, char* plain, char* alphaTested) {
  snprintf(plain, 24, "PLATE~%d", pair & 7);
  snprintf(alphaTested, 32, "PLATE~%dATEST", pair & 7);
}

// Creates the pair's materials once, over plain placeholder textures; the texts come later from
// UpdatePlateTextures. Without shared graphics it does nothing, and a later handle request tries
// again.
void RenderPlateTextures(int pair) {
  if (pair < 0 || pair >= PlatePairCount || PlateTextures[pair].Opaque || !SharedGraphicsAvailable()) return;
  char plain[24], alphaTested[32];
  PairNames(pair, plain, alphaTested);
  Texture* opaque = CreatePlainTexture(plain, ::White, 255);
  Texture* tested = CreatePlainTexture(alphaTested, ::Black, 0);
  Texture* environment = GetEnvironmentTexture();
  PlateTextures[pair].Opaque = CreateMaterial(opaque, DoubleColourMode, 1, 0, 0, environment);
  PlateTextures[pair].AlphaTested = CreateMaterial(tested, DoubleColourMode, 1, 0, 0, environment);
}

// Text wider than 1.9 is shrunk to fit: 0.8609375 is 0.453125 * 1.9, so a width of 3.8 gives half
// the normal scale, 0.2265625.
float PlateTextScale(const char* text, float* width) {
  float w = TextWidth(text, PlateTextSize, 0);
  if (w > 1.9f) {
    if (width) *width = 1.9f;
    return 0.8609375f / w;
  }
  if (width) *width = w;
  return PlateTextSize;
}

// One plate of the pair into rows 128 k .. 128 k + 126 of the surface.
static void DrawPlate(const char* text, int k) {
  float width = 0;
  float scale = PlateTextScale(text, &width);
  float x = -width / 2, y = -0.93f + 0.5f * (float)k;
  // Clipping keeps a plate's glyphs out of its neighbours: plate 1 gets 128 to 254.
  SoftClipTop = PlateRows * k;
  SoftClipBottom = PlateRows * k + PlateRows - 2;
  int page = 0;
  uint32_t colour = 0;
  auto pageTable = [&]() -> const CodePage* {
    return CodePages && page < UsedCodePages ? &CodePages[page] : CurrentCodePage;
  };
  for (int i = 0; text[i];) {
    MarkupToken t = ReadMarkup(text, i);
    i = t.Next;
    if (t.Kind == MarkupEnd) break;
    if (t.Kind == MarkupColour) {
      // One bit for each of red, green and blue: 5 gives red with blue.
      int bits = t.Value;
      colour = PackSurfacePixel(bits & 1 ? 255 : 0, bits & 2 ? 255 : 0, bits & 4 ? 255 : 0);
      continue;
    }
    if (t.Kind == MarkupRestore) {
      colour = 0;
      if (t.Value != '9') page = 0;
      continue;
    }
    if (t.Kind == MarkupPage) {
      page = t.Value;
      continue;
    }
    if (t.Kind != MarkupCharacter || t.Value < 32) continue;
    const CodePage* table = pageTable();
    if (!table) break;
    // The table starts at character 32, so 'A' (65) is entry 33.
    const CodePageEntry& e = table->Entries[t.Value - 32];
    if (e.Glyph == 0 || e.Glyph >= GlyphCount) continue;
    const Glyph& g = Glyphs[e.Glyph];
    g.Rasterise(x, y, scale, 0.45f, colour);
    static_assert(GlyphCount > 255, "an accent, one byte, always names a glyph");
    if (e.Accent) {
      float drop = e.Raised ? 0.0f : 0.067968756f;
      Glyphs[e.Accent].Rasterise(x, y + drop, scale, 0.45f, colour);
    }
    // An accent adds no width. At scale 0.453125 a glyph 6.35 wide moves x by 7 * 0.453125 / 7 =
    // 0.453125.
    x += (g.Width + 0.65f) * scale / 7;
  }
}

void UpdatePlateTextures() {
  if (!SharedGraphicsAvailable()) return;
  std::vector<uint16_t> surface;
  std::vector<uint8_t> rgba;
  for (int pair = 0; pair < PlatePairCount; ++pair) {
    // A changed pair without materials keeps its flag and is drawn once they exist.
    if (!PlateTextures[pair].Changed || !PlateTextures[pair].Opaque) continue;
    PlateTextures[pair].Changed = 0;
    if (surface.empty()) {
      surface.resize((size_t)PlateSurfaceSide * PlateSurfaceSide);
      rgba.resize(surface.size() * 4);
    }
    {
      SoftSurfaceTarget target(surface.data(), PlateSurfaceSide);
      SoftClear(0xFFFF);
      for (int k = 0; k < 4; ++k) {
        char text[9];
        PlateText(pair * 4 + k, text);
        DrawPlate(text, k);
      }
    }
    for (size_t i = 0; i < surface.size(); ++i) {
      int r, g, b;
      UnpackPixel565(surface[i], &r, &g, &b);
      // 248 / 32 is 7, which makes 255, while 0 stays 0.
      r += r / 32, g += g / 32, b += b / 32;  // 248 is full
      rgba[i * 4] = (uint8_t)r, rgba[i * 4 + 1] = (uint8_t)g, rgba[i * 4 + 2] = (uint8_t)b, rgba[i * 4 + 3] = 255;
    }
    char plain[24], alphaTested[32];
    PairNames(pair, plain, alphaTested);
    // The same texture records take the new images, so the materials stay.
    CreateImageTexture(plain, rgba.data(), PlateSurfaceSide, 128);
    // Turns the picture into white with the text in alpha: black text (red 0) becomes opaque,
    // white ground (red 255) transparent. This overwrites the opaque picture in place, so its
    // texture has to be created first.
    for (size_t i = 0; i < surface.size(); ++i) {
      uint8_t red = rgba[i * 4];
      rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
      rgba[i * 4 + 3] = (uint8_t)(255 - red);
    }
    CreateImageTexture(alphaTested, rgba.data(), PlateSurfaceSide, 128);
  }
}
