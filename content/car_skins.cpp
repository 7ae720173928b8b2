// Default car skins and helmet. The vertex colour (the scheme's paint) is
// multiplied into the skin, so the skins are light where the paint shows,
// with trim in the scheme's second colour and a dark sill line.
#include <stb/stb_image_write.h>

#include <cstdio>
#include <vector>

#include "car_content.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr int Size = 256;

struct Picture {
  std::vector<unsigned char> Rgb = std::vector<unsigned char>(Size * Size * 3, 0);
  void Fill(float u0, float v0, float u1, float v1, const unsigned char c[3]) {
    for (int y = (int)(v0 * Size); y < (int)(v1 * Size); ++y)
      for (int x = (int)(u0 * Size); x < (int)(u1 * Size); ++x)
        for (int k = 0; k < 3; ++k) Rgb[(y * Size + x) * 3 + k] = c[k];
  }
  int Save(const char* logical) const {
    return stbi_write_jpg(NativePath(logical).c_str(), Size, Size, 3, Rgb.data(), 92) != 0;
  }
};

// A scheme colour brought up to the picture's range (schemes keep colours
// within 10..160).
void Lift(const Colour4& c, unsigned char out[3]) {
  const int v[3] = {c.R, c.G, c.B};
  for (int k = 0; k < 3; ++k) out[k] = (unsigned char)(v[k] * 255 / 160 > 255 ? 255 : v[k] * 255 / 160);
}

}  // namespace

int PaintCarSkin(int index, const Colour4& trimColour, const char* schemeName) {
  const unsigned char light[3] = {236, 236, 236}, dark[3] = {40, 40, 44};
  unsigned char trim[3];
  Lift(trimColour, trim);
  Picture p;
  p.Fill(0, 0, 1, 1, light);
  // Rear and front views: a band of trim at bumper height.
  p.Fill(0.0f, 0.17f, 1.0f, 0.20f, trim);
  // Top view: twin stripes along the car.
  p.Fill(0.18f, 0.25f, 0.22f, 0.50f, trim);
  p.Fill(0.28f, 0.25f, 0.32f, 0.50f, trim);
  // Sides: a trim line along the waist and a dark sill.
  for (float band : {0.50f, 0.75f}) {
    p.Fill(0.0f, band + 0.12f, 1.0f, band + 0.14f, trim);
    p.Fill(0.0f, band + 0.23f, 1.0f, band + 0.25f, dark);
  }
  char path[64];
  snprintf(path, sizeof path, "data\\skins\\%s_%s.jpg", CarTable[index].Code, schemeName);
  return p.Save(path);
}

int PaintHelmetSkin(const char* name, const unsigned char base[3], const unsigned char upper[3],
                    const unsigned char lower[3]) {
  Picture p;
  p.Fill(0, 0, 1, 1, base);
  p.Fill(0, 0.40f, 1, 0.48f, upper);
  p.Fill(0, 0.52f, 1, 0.60f, lower);
  char path[64];
  snprintf(path, sizeof path, "data\\skins\\HEL_%s.jpg", name);
  return p.Save(path);
}

namespace {

int PaintCar(int index) {
  Car car;
  if (!car.LoadDefinition(CarTable[index].Name, 0, -1, 0, nullptr, 0, nullptr, 0, "", 1, "", 0) ||
      car.ColourCount < 1)
    return 0;
  const ColourScheme& scheme = car.ColourSchemes[0];
  return PaintCarSkin(index, scheme.First[1], scheme.Name);
}

int PaintHelmet() {
  const unsigned char white[3] = {240, 240, 240}, red[3] = {200, 30, 30}, blue[3] = {30, 60, 170};
  return PaintHelmetSkin("DEFAULT", white, red, blue);
}

}  // namespace

int BuildCarSkins(const char*, const char* gameDir) {
  SetProgramFolder(gameDir);
  CreateDirectoryA("data");
  CreateDirectoryA("data\\skins");
  int ok = PaintHelmet();
  for (int i = 0; i < CAR_COUNT; ++i) {
    if (!PaintCar(i)) {
      fprintf(stderr, "kivora_content: could not paint the skin of %s\n", CarTable[i].Code);
      ok = 0;
    }
  }
  return ok;
}
