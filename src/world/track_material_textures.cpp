// The textures of the track materials: blending from the name, the picture
// through the graphics layer, and the average colour of a picture.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/materials.h"
#include "graphics/raw_images.h"
#include "graphics/shared_textures.h"
#include "graphics/textures.h"
#include "ui/message_lines.h"
#include "world/track_materials.h"
#include "world/world.h"

static const Colour4 Opaque{255, 255, 255, 0};

// A name longer than the suffix that ends in it, without regard to case.
static bool EndsWith(const char* name, const char* suffix) {
  // The length is compared first, so name + n - k cannot point before the name.
  const size_t n = strlen(name), k = strlen(suffix);
  return n > k && !strcasecmp(name + n - k, suffix);
}

static bool Graphics() { return D3DDevice && DedicatedMode < 2; }

// The colours depend on the order here: BaseColour is settled first and UpdateLitColour follows. A
// picture material keeps the BaseColour it has, since its average comes from ComputeAverageColour.
void TrackMaterial::LoadTexture() {
  Blended = AlphaTested = SkyOrEnv = 0;
  World* w = CurrentWorld;
  if (!TextureName[0]) {
    Texture = Graphics() ? DefaultMaterial : nullptr;
    BaseColour = Opaque;
  } else if (!strcasecmp(TextureName, "s_sky") || !strcasecmp(TextureName, "s_env")) {
    SkyOrEnv = 1;
    Material* own = !w ? nullptr : (TextureName[2] == 'k' || TextureName[2] == 'K') ? w->SkyMaterial : w->EnvMaterial;
    Texture = own ? own : (Graphics() ? DefaultMaterial : nullptr);
    BaseColour = Opaque;
  } else {
    Blended = EndsWith(TextureName, "ALPHA") || EndsWith(TextureName, "ALP15") || EndsWith(TextureName, "ALP24");
    AlphaTested = EndsWith(TextureName, "ATEST");
    Texture = Graphics() ? CheckPictureLoaded(GetMaterial(TextureName, 0, 0, 1, 0, nullptr), TextureName) : nullptr;
  }
  UpdateLitColour();
  // The bounds match the 17 entries of LodBias. The bias is stored in the texture itself, so where
  // materials share one, such as the default, the last one loaded decides.
  if (Texture && Texture->texture && w && LodClass >= 0 && LodClass <= 16) Texture->texture->lodBias = w->LodBias[LodClass];
}

void TrackMaterial::ComputeAverageColour(const uint8_t* pixels, int side) {
  if (!pixels || side <= 0) {
    BaseColour = Opaque;
    return;
  }
  const int8_t* o = MaterialOrientations[Orientation >= 0 && Orientation < 8 ? Orientation : 0];
  // Rect counts in 64ths, and v runs down from 1. Width 32, height 16 at x 16, y 0 gives u 0.25 to
  // 0.75 and v 1 to 0.75.
  const double u[2] = {Rect[2] / 64.0, (Rect[2] + Rect[0]) / 64.0};
  const double v[2] = {1.0 - Rect[3] / 64.0, 1.0 - (Rect[3] + Rect[1]) / 64.0};
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (int k = 0; k < 2; ++k) {
    // Two opposite corners are enough, because each orientation only turns by quarters or mirrors
    // and the box stays upright. A turn can swap which corner is the smaller, hence the running
    // minimum and maximum.
    const double p[2] = {o[0] * u[k] + o[1] * v[k] + o[4], o[2] * u[k] + o[3] * v[k] + o[5]};
    for (int i = 0; i < 2; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  // The box in pixels of the picture, kept inside it.
  auto pixel = [side](double f) { return (int)std::clamp(std::lround(f * side), 0L, (long)side); };
  // The upper ends are exclusive, so they may equal side: 0.25 to 1 of a 256 picture covers pixels
  // 64 to 255.
  const int x0 = pixel(lo[0]), x1 = pixel(hi[0]), y0 = pixel(lo[1]), y1 = pixel(hi[1]);
  if (x1 <= x0 || y1 <= y0) return;  // an empty rectangle keeps the colour
  uint64_t sum[3]{};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += pixels[((size_t)y * side + x) * 4 + c];
  const uint64_t n = (uint64_t)(x1 - x0) * (y1 - y0);
  BaseColour = Colour4{(uint8_t)(sum[0] / n), (uint8_t)(sum[1] / n), (uint8_t)(sum[2] / n), BaseColour.Extra};
}

void MaterialList::ComputeAverageColours() {
  static const Colour4 LightRed{255, 128, 128, 0};
  // Marks the materials already handled, so that a picture shared by several is loaded for the
  // first of them only.
  bool* done = Count ? new bool[Count]() : nullptr;
  for (int i = 0; i < Count; ++i) {
    if (done[i]) continue;
    TrackMaterial& m = Items[i];
    done[i] = true;
    if (!m.TextureName[0] || !strcasecmp(m.TextureName, "s_sky") || !strcasecmp(m.TextureName, "s_env")) {
      m.BaseColour = Opaque;
      continue;
    }
    char path[64];
    snprintf(path, sizeof path, "data\\pic\\%s.raw", m.TextureName);
    uint8_t* pixels = nullptr;
    int side = 0, alphaKind = 0, alphaTest = 0, alp24 = 0;
    const int read = LoadRawImage(&pixels, path, &side, &alphaKind, &alphaTest, &alp24, 4096, 0, nullptr);
    // A failed or narrow picture goes on as null with side 0, which makes ComputeAverageColour set
    // white for every material of that name. The message therefore appears once per picture.
    if (read != 0 || side < 64) {
      AddMessagePair("Texture error :", m.TextureName, &LightRed);
      FreeRawImage(pixels);
      pixels = nullptr;
      side = 0;
    }
    // Later materials of the same picture are averaged from it too.
    for (int j = i; j < Count; ++j) {
      // done[i] is already set at this point, so the material that loaded the picture needs the j
      // != i exception to get its own average.
      if (j != i && (done[j] || strcasecmp(Items[j].TextureName, m.TextureName))) continue;
      done[j] = true;
      Items[j].ComputeAverageColour(pixels, side);
      Items[j].UpdateLitColour();
    }
    FreeRawImage(pixels);
  }
  delete[] done;
}

// Only the textures and the lit colours are renewed; the pictures are not averaged again.
void MaterialList::ReloadTextures() {
  for (int i = 0; i < Count; ++i) Items[i].LoadTexture();
}
