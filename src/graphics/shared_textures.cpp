/*
 * Creates the materials shared across the graphics, clears their render targets and finds them by
 * special name. SetUpSharedTextures fills SharedMaterials when a device is available. After a
 * device reset RestoreSharedTextures renews the contents behind the same pointers, whereas
 * ForgetSharedTextures drops the pointers themselves and is meant to precede a full release.
 * GetSpecialMaterial reads the slots at each call, so it follows these changes.
 */
#include "graphics/shared_textures.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/device_text_batch.h"
#include "graphics/materials.h"
#include "graphics/textures.h"
#include "graphics/texture_files.h"
#include "platform/gpu_types.h"
#include "ui/colours.h"
#include "ui/font_textures.h"
#include "ui/message_lines.h"

int SpecialTexturesClearRequest = 0;
SharedMaterialSet SharedMaterials;
Material* NameLogoMaterial = nullptr;
Material* WorldSkyMaterial = nullptr;
Material* WorldEnvironmentMaterial = nullptr;

int SharedGraphicsAvailable() { return DedicatedMode < 2 && D3DDevice != nullptr; }

// A square texture of one colour made from memory under its ".raw" name.
Texture* CreateImageTexture(const char* name, const uint8_t* rgba, int side, int sizeLimit) {
  int oldLimit = MaxTextureSize;
  // The size limit is a global, lowered only for this load and put back before either return. A
  // limit of 1024 with sizeLimit 16 becomes 16, a limit of 8 stays, and zero or less counts as no
  // limit.
  if (MaxTextureSize > sizeLimit || MaxTextureSize <= 0) MaxTextureSize = sizeLimit;
  // The ".raw" form appears only in the error message; the texture is loaded under the plain name.
  char rawName[48];
  snprintf(rawName, sizeof rawName, "%s.raw", name);
  Texture* texture = nullptr;
  int r = LoadTextureFromImage(name, rgba, side, &texture);
  MaxTextureSize = oldLimit;
  if (r != 0) {
    char line[80];
    snprintf(line, sizeof line, "Failed to create : %s", rawName);
    AddErrorMessage(line);
    return nullptr;
  }
  return texture;
}

// Fills 16 x 16 pixels of four bytes in R, G, B, A order. The result is null when the texture
// cannot be created.
Texture* CreatePlainTexture(const char* name, const Colour4& colour, int alpha) {
  std::vector<uint8_t> rgba(16 * 16 * 4);
  for (size_t i = 0; i < 256; ++i) {
    rgba[i * 4] = colour.R, rgba[i * 4 + 1] = colour.G, rgba[i * 4 + 2] = colour.B;
    rgba[i * 4 + 3] = (uint8_t)alpha;
  }
  return CreateImageTexture(name, rgba.data(), 16, 16);
}

static Material* CreateRenderMaterial(const char* name, int side, int doubleColour) {
  Texture* texture = FindTexture(name);
  // A texture already known by this name is reused, so a repeated set-up does not create a second
  // one.
  if (!texture) {
    uint32_t format = BackBufferFormatSet ? BackBufferFormat : 0;
    if (CreateTexture(name, side, side, (int)format, &texture, 1, 1, 0) != 0 || !texture || !texture->texture) {
      // A record without a device texture is deleted, or the next FindTexture would return it as
      // if it were usable.
      if (texture) DeleteTexture(texture);
      return nullptr;
    }
  }
  return CreateMaterial(texture, doubleColour, 0, 1, 0, nullptr);
}

// Only the 256 targets follow the colour doubling mode; the 512 ones are created without it.
Material* CreateRenderMaterial256(const char* name) { return CreateRenderMaterial(name, 256, DoubleColourMode); }
Material* CreateRenderMaterial512(const char* name) { return CreateRenderMaterial(name, 512, 0); }

void ClearRenderMaterial(Material* material, uint32_t colour) {
  // Slots whose creation failed hold null, so callers can pass them without checking.
  if (!material || !material->texture || !material->texture->texture) return;
  SetRenderTexture(material->texture, 1);
  ClearScreen(colour, 1, 1);
  // Without this, later drawing would still go into the material's texture.
  RestoreBackBuffer();
}

void ClearMirrorTextures() {
  if (!SharedGraphicsAvailable()) return;
  ClearRenderMaterial(SharedMaterials.MirrorV, 0xFF000000);
  ClearRenderMaterial(SharedMaterials.MirrorT, 0xFF000000);
}

void ClearClockTextures() {
  if (!SharedGraphicsAvailable()) return;
  Material** clocks = SharedMaterials.Clocks;
  ClearRenderMaterial(clocks[ClockBlack], 0xFF000000);
  // With colour doubling, 0x80 is shown at twice its value, 128 * 2 = 256, so half grey comes out
  // as white.
  ClearRenderMaterial(clocks[ClockWhite], DoubleColourMode ? 0xFF808080 : 0xFFFFFFFF);
  ClearRenderMaterial(clocks[ClockFormula], 0xFF000000 | PackArgb(Config::CAWDash));
  ClearRenderMaterial(clocks[ClockF1], 0xFF000000);
  ClearRenderMaterial(clocks[ClockF3], 0xFF000000);
}

// Clearing switches the render target, so nothing is done while a scene is open. The call is then
// simply dropped; it is not queued here.
void ClearSpecialTextures() {
  if (SceneOpen || !SharedGraphicsAvailable()) return;
  ClearMirrorTextures();
  ClearClockTextures();
}

// The order must match the ClockBlack to ClockF3 enum, because SetUpSharedTextures uses one index
// for both arrays.
static const char* const ClockNames[ClockCount] = {"CLOCKS~B", "CLOCKS~W", "CLOCKS~F", "CLOCKS~1", "CLOCKS~3"};

static Material* NamedPicture(const char* name) {
  return CheckPictureLoaded(GetMaterial(name, 0, 0, 1, 0, nullptr), name);
}

void ClearPlates();

int SetUpSharedTextures() {
  // Plates are cleared even when there are no graphics.
  ClearPlates();
  // Having no graphics is not an error: the pointers are reset to null and the result is still 1.
  if (!SharedGraphicsAvailable()) {
    ForgetSharedTextures();
    return 1;
  }
  BuildFontTextures();
  UseDeviceTextBatches();
  SharedMaterialSet& m = SharedMaterials;
  Texture* white = CreatePlainTexture("PLAIN~W", ::White, 255);
  Texture* black = CreatePlainTexture("PLAIN~B", ::Black, 255);
  m.PlainBlack = CreateMaterial(black, DoubleColourMode, 0, 1, 0, nullptr);
  m.DefaultPlain = CreateMaterial(white, DoubleColourMode, 0, 1, 0, nullptr);
  m.DefaultEnvironment = CreateMaterial(nullptr, DoubleColourMode, 1, 0, 0, black);
  m.DefaultProjected = CreateMaterial(white, DoubleColourMode, 1, 0, 0, nullptr);
  for (int i = 0; i < 4; ++i) {
    char name[24];
    snprintf(name, sizeof name, "LEAF%dATEST", i & 3);
    m.Leaves[i] = NamedPicture(name);
  }
  m.RaceLine = NamedPicture("RACELINEALPHA");
  m.Tyre = NamedPicture("TYRE");
  m.Logo = NamedPicture("LOGOALPHA");
  m.Dust = NamedPicture("DUSTALPHA");
  m.Light = NamedPicture("LIGHTALPHA");
  m.Button = NamedPicture("BUTTALPHA");
  m.SmallButton = NamedPicture("SMLBALPHA");
  // A full release of the graphics took every material: both are loaded again
  // (the existing records are found when they are still there).
  LoadNameLogo();
  BackgroundPictureMaterial = nullptr;
  LoadBackgroundPicture();
  m.MirrorV = CreateRenderMaterial512("MIRROR~V");
  m.MirrorT = CreateRenderMaterial512("MIRROR~T");
  // A new render target has no defined contents, so it is cleared before anything can show it.
  ClearMirrorTextures();
  for (int i = 0; i < ClockCount; ++i) m.Clocks[i] = CreateRenderMaterial256(ClockNames[i]);
  ClearClockTextures();
  // The targets have just been cleared, so a request still pending would only repeat the work.
  SpecialTexturesClearRequest = 0;
  return 1;
}

// Releases nothing itself; it only resets the pointers. A fresh SharedMaterialSet nulls every slot
// at once, and the text batches go back to the recorded kind. The track's sky and reflection
// pointers are left as they are.
void ForgetSharedTextures() {
  SharedMaterials = SharedMaterialSet();
  NameLogoMaterial = nullptr;
  BackgroundPictureMaterial = nullptr;
  for (PlateTexturePair& pair : PlateTextures) pair = PlateTexturePair();
  UseRecordedTextBatches();
}

void RestoreSharedTextures() {
  if (!SharedGraphicsAvailable()) return;
  ClearSpecialTextures();
  // Marks each pair that has a material, so that the update below draws its plates again. Pairs
  // never created are passed over.
  for (int pair = 0; pair < PlatePairCount; ++pair)
    if (PlateTextures[pair].Opaque) PlateTextures[pair].Changed = 1;
  UpdatePlateTextures();
}

// Special names.

struct SpecialName {
  const char* Name;
  // Points to the slot and not to the material: the table in GetSpecialMaterial is built once,
  // while the slots are filled and nulled later.
  Material* const* Slot;
};

// Matches without regard to case. Null can mean an unknown name or a known one whose slot is
// empty, and the caller cannot tell which.
Material* GetSpecialMaterial(const char* name, int withPlates) {
  static const SpecialName Names[] = {
      {"s_mirr", &SharedMaterials.MirrorT},
      {"s_clock", &SharedMaterials.Clocks[ClockBlack]},
      {"s_clock_white", &SharedMaterials.Clocks[ClockWhite]},
      {"s_clock_formula", &SharedMaterials.Clocks[ClockFormula]},
      {"s_clock_f1", &SharedMaterials.Clocks[ClockF1]},
      {"s_clock_f3", &SharedMaterials.Clocks[ClockF3]},
  };
  if (!name) return nullptr;
  for (const SpecialName& s : Names)
    if (!strcasecmp(name, s.Name)) return *s.Slot;
  // Plate names resolve to the first pair only, and only when the caller asks for plates.
  if (withPlates && !strcasecmp(name, "s_plate")) return PlateTextures[0].Opaque;
  if (withPlates && !strcasecmp(name, "s_plate_atest")) return PlateTextures[0].AlphaTested;
  return nullptr;
}

// The loaded track's sky or reflection, or the default material.
Material* WorldMaterialOrDefault(const char* name) {
  // Any name other than "s_sky" selects the reflection, so the name should already have passed
  // IsWorldMaterialName. Unlike in GetSpecialMaterial, it must not be null.
  Material* world = !strcasecmp(name, "s_sky") ? WorldSkyMaterial : WorldEnvironmentMaterial;
  return world ? world : DefaultMaterial;
}

int IsWorldMaterialName(const char* name) { return !strcasecmp(name, "s_sky") || !strcasecmp(name, "s_env"); }
