// The selected light scheme: the view's light colours and sun, the sky
// textures and the light map the cars are lit from.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/main_window.h"
#include "graphics/d3d_device.h"
#include "graphics/lights.h"
#include "graphics/materials.h"
#include "graphics/view.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sound/sound_system.h"
#include "ui/message_lines.h"
#include "world/env_texture.h"
#include "world/world.h"

void World::SetLightScheme(int index) {
  if (index >= LightSchemeCount) index = LightSchemeCount - 1;
  if (index < 0) index = 0;
  if (index == LightSchemeIndex) return;
  LightSchemeIndex = index;
  // Without graphics (a dedicated host) only the index changes.
  if (!D3DDevice) return;
  const int played = PauseMusicOutput();
  FreeEnvTexture();
  ReleaseAllResources(1);
  RebuildAfterModeChange();
  if (played) ResumeMusicOutput();
}

// A sky name of the file as a terminated plain file name, else "".
static void SkyName(const LightScheme& s, char* out, int size) {
  char name[17];
  memcpy(name, s.SkyTexture, 16);
  name[16] = 0;
  snprintf(out, size, "%s", IsPlainFileName(name) ? name : "");
}

int World::GetEnvMapName(char* out, int size) const {
  out[0] = 0;
  const LightScheme* s = CurrentLightScheme();
  if (!s) return 0;
  char sky[17];
  SkyName(*s, sky, sizeof sky);
  if (!*sky) return 0;
  snprintf(out, size, "%s_E", sky);
  char path[64];
  snprintf(path, sizeof path, "data\\pic\\%s.raw", out);
  if (FileExists(path)) return 1;
  static const Colour4 LightRed{255, 128, 128, 0};
  AddMessagePair("Can't open :", out, &LightRed);
  return 0;
}

void World::LoadSkyTextures() {
  SkyMaterial = SecondSkyMaterial = EnvMaterial = nullptr;
  const LightScheme* s = CurrentLightScheme();
  if (!s || !D3DDevice) return;
  char sky[17];
  SkyName(*s, sky, sizeof sky);
  if (!*sky) return;
  SkyMaterial = GetMaterial(sky, 0, 0, 1, 0, nullptr);
  SecondSkyMaterial = SkyMaterial;
  char env[24];
  if (GetEnvMapName(env, sizeof env)) EnvMaterial = GetMaterial(env, 0, 0, 1, 0, nullptr);
}

static int Scaled(uint8_t byte, float strength) {
  const double v = byte * (double)strength;
  return std::isfinite(v) ? (int)std::lround(v > 1e6 ? 1e6 : (v < 0 ? 0 : v)) : 0;
}

void World::ApplyLightScheme(int rebuildLightMap) {
  LoadSkyTextures();
  const LightScheme* s = CurrentLightScheme();
  // With no scheme the view keeps its default lights.
  if (!s) return;
  View& v = MainView;
  v.SkyHighColour = s->ThirdColour;
  v.SunColour = s->LitColour;
  v.SpareColour = s->SecondColour;
  const uint8_t third[3] = {s->ThirdColour.R, s->ThirdColour.G, s->ThirdColour.B};
  const uint8_t lit[3] = {s->LitColour.R, s->LitColour.G, s->LitColour.B};
  for (int i = 0; i < 3; ++i) {
    v.SkyColour[i] = Scaled(third[i], s->ThirdStrength);
    v.LightColour[i] = Scaled(lit[i], s->LitStrength);
  }
  const double factor = (double)s->DistanceFactor * 65536.0;
  v.DistanceFactor = std::isfinite(factor) && factor > 0 && factor < 2e9 ? (int32_t)factor : 65536;
  const double h = s->SunHeading, e = s->SunElevation;
  if (std::isfinite(h) && std::isfinite(e))
    SunDirection = FixedVec{(int32_t)std::lround(-std::cos(e) * std::sin(h) * 65536.0),
                            (int32_t)std::lround(std::cos(e) * std::cos(h) * 65536.0),
                            (int32_t)std::lround(std::sin(e) * 65536.0)};
  v.WorldLightDirection = SunDirection;
  // The ambient: the first material's first palette colour, no brighter
  // than the lit colour.
  if (Materials.Count && Materials.Items[0].PaletteCount > 0 && Materials.Items[0].Palette) {
    const Colour4& p = Materials.Items[0].Palette[0];
    const uint8_t base[3] = {p.R, p.G, p.B};
    uint8_t ambient[3];
    for (int i = 0; i < 3; ++i) {
      const int a = base[i] * (v.SkyColour[i] ? v.SkyColour[i] : 255) / 255;
      ambient[i] = (uint8_t)(a > v.LightColour[i] && v.LightColour[i] ? v.LightColour[i] : (a > 255 ? 255 : a));
    }
    v.GroundColour = Colour4{ambient[0], ambient[1], ambient[2], 0};
  }
  // The ambient hemisphere of the vertex lighting, from that ground colour
  // below to the third light above, as the view's own set-up makes it.
  const uint8_t ground[3] = {v.GroundColour.R, v.GroundColour.G, v.GroundColour.B};
  for (int i = 0; i < 3; ++i) {
    const int sky = v.SkyColour[i] > 255 ? 255 : v.SkyColour[i];
    const int base = ground[i] * 255 / 200;
    AmbientBase[i] = (uint8_t)(base > 255 ? 255 : base);
    AmbientRange[i] = (sky - ground[i]) * 255 / 200;
  }
  if (CurrentView == &v) UseViewLights();
  if (rebuildLightMap && D3DDevice) CreateEnvTexture();
}
