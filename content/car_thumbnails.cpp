// The car selection's thumbnails "data\pic\x_<code>.jpg": a side view of each
// car's vehicle object in its default colours, filled triangle by triangle
// with the program's own software fill, far side first. The car lies in the
// middle band of the square picture that the grid shows (v 0.3 to 0.7).
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "content_builder.h"
#include "graphics/object_file.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/soft_fill.h"

namespace {

constexpr int Side = 256;
// In pixels the band runs from 81.92 to 174.08, about 92 high, which leaves roughly 5 pixels of
// air inside the part that the grid shows. Margin applies to the left and right edges only.
constexpr float BandTop = 0.32f * Side, BandBottom = 0.68f * Side, Margin = 8.0f;

struct SideTriangle {
  float Y[3], Z[3];
  float Depth;  // mean x: larger is farther from the camera on the -x side
  uint16_t Pixel;
};

uint16_t Pack565(float r, float g, float b) {
  // Clamps first, because lit colours can exceed 255, then rounds to the channel's range. The
  // background (24, 26, 30) becomes 3, 6 and 4, packed as 0x18C4.
  auto c = [](float v, int bits) { return (int)std::lround(std::clamp(v, 0.0f, 255.0f) * ((1 << bits) - 1) / 255.0f); };
  return (uint16_t)(c(r, 5) << 11 | c(g, 6) << 5 | c(b, 5));
}

// The scheme's colours on the parts "M1".."M4" of every object.
void ColourParts(EObject* o, const ColourScheme& scheme) {
  ColourTable& t = o->Colours;
  for (int i = 0; i < t.Rows * t.Columns; ++i) {
    ColourCell& c = t.Cells[i];
    // The digit test keeps the index within First[0] to First[3]: "M1" takes First[0], "m4" takes
    // First[3]. Cells with other codes keep their colour.
    if ((c.Code[0] == 'M' || c.Code[0] == 'm') && c.Code[1] >= '1' && c.Code[1] <= '4') c.Colour = scheme.First[c.Code[1] - '1'];
  }
  ColourTable::Resolve(&t, 0);
  for (int i = 0; i < o->ChildCount; ++i) ColourParts(&o->Children[i], scheme);
}

// Flattens the object tree into one list. Offsets add up from parent to child as plain
// translations, with no rotation applied, and a hidden object drops its whole subtree because the
// return comes before the recursion.
void Collect(const EObject* o, float ox, float oy, float oz, std::vector<SideTriangle>* out) {
  if (o->Hidden) return;
  const float px = ox + FixedToFloatValue(o->Position.x), py = oy + FixedToFloatValue(o->Position.y),
              pz = oz + FixedToFloatValue(o->Position.z);
  for (int i = 0; i < o->TriangleCount; ++i) {
    const ModelTriangle& t = o->Triangles[i];
    if (t.Level != 0) continue;
    float p[3][3];
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      // A reference packs a point index with a flag. TwinReference mirrors x before the part's
      // offset is added, so the mirror plane is the part's own and not the car's. An index beyond
      // PointCount discards the whole triangle.
      const int index = t.Refs[k] & ModelTriangle::PointMask;
      if (index >= o->PointCount) ok = false;
      if (!ok) break;
      const FixedVec& v = o->Points[index].Position;
      const float x = FixedToFloatValue(v.x);
      p[k][0] = px + ((t.Refs[k] & ModelTriangle::TwinReference) ? -x : x);
      p[k][1] = py + FixedToFloatValue(v.y);
      p[k][2] = pz + FixedToFloatValue(v.z);
    }
    if (!ok) continue;
    // Lit from the camera's side and from above.
    const float ax = p[1][0] - p[0][0], ay = p[1][1] - p[0][1], az = p[1][2] - p[0][2];
    const float bx = p[2][0] - p[0][0], by = p[2][1] - p[0][1], bz = p[2][2] - p[0][2];
    // The cross product of two edges gives the normal. Its sign depends on the winding, which
    // mirroring reverses, so the light below takes absolute values.
    const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A face turned squarely to the side gets 0.85, a flat roof 0.70, one facing straight forward
    // 0.45. A triangle without area has no normal and gets 0.5, which avoids a division by zero.
    const float light = len > 0 ? 0.45f + 0.4f * std::fabs(nx) / len + 0.25f * std::fabs(nz) / len : 0.5f;
    // A column outside the colour table, or a table without rows, falls back to a mid grey.
    const Colour4 c = o->Colours.Columns > t.Column && o->Colours.Rows ? o->Colours.Cell(0, t.Column)->Colour
                                                                       : Colour4{120, 120, 120, 0};
    const float lift = 255.0f / 160.0f * light;  // schemes keep colours within 10..160
    SideTriangle s{};
    for (int k = 0; k < 3; ++k) s.Y[k] = p[k][1], s.Z[k] = p[k][2];
    s.Depth = (p[0][0] + p[1][0] + p[2][0]) / 3;
    s.Pixel = Pack565(c.R * lift, c.G * lift, c.B * lift);
    out->push_back(s);
  }
  for (int i = 0; i < o->ChildCount; ++i) Collect(&o->Children[i], px, py, pz, out);
}

int PaintThumbnail(int index) {
  Car car;
  if (!car.LoadDefinition(CarTable[index].Name, 0, -1, 0, nullptr, 0, nullptr, 0, "", 1, "", 0) ||
      car.ColourCount < 1)
    return 0;
  EObject* model = FindVehicleObject(CarTable[index].Family);
  if (!model) return 0;
  // Writes into the object that FindVehicleObject returned, so it has to run before Collect, which
  // reads the colours from there.
  ColourParts(model, car.ColourSchemes[0]);
  std::vector<SideTriangle> triangles;
  Collect(model, 0, 0, 0, &triangles);
  if (triangles.empty()) return 0;
  float y0 = 1e9f, y1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (const SideTriangle& t : triangles)
    for (int k = 0; k < 3; ++k) y0 = std::min(y0, t.Y[k]), y1 = std::max(y1, t.Y[k]), z0 = std::min(z0, t.Z[k]), z1 = std::max(z1, t.Z[k]);
  // The tighter of the two fits wins, so the proportions hold: a car 4 long and 1.2 high allows
  // 240 / 4 = 60 and 92.16 / 1.2 = 76.8, and is drawn at 60. The 0.01 floor prevents a division by
  // zero for a flat model.
  const float scale = std::min((Side - 2 * Margin) / std::max(y1 - y0, 0.01f), (BandBottom - BandTop) / std::max(z1 - z0, 0.01f));
  const float cx = Side * 0.5f, cy = (BandTop + BandBottom) * 0.5f, my = (y0 + y1) * 0.5f, mz = (z0 + z1) * 0.5f;
  // There is no depth buffer: nearer triangles simply paint over farther ones, so this order
  // decides what is visible. The stable sort keeps equal depths in collection order, which makes
  // the picture repeatable.
  std::stable_sort(triangles.begin(), triangles.end(), [](const SideTriangle& a, const SideTriangle& b) { return a.Depth > b.Depth; });
  std::vector<uint16_t> pixels((size_t)Side * Side, Pack565(24, 26, 30));
  {
    // SoftFillTriangle is given only the colour; the corners reach it through the shared TriangleX
    // and TriangleY, which must be set before each call. The target's scope closes before the
    // pixels are read back.
    SoftSurfaceTarget target(pixels.data(), Side);
    for (const SideTriangle& t : triangles) {
      for (int k = 0; k < 3; ++k) {
        // Forward (+y) to the right, up (+z) up; corners in quarter pixels.
        TriangleX[k] = (int)std::lround((cx + (t.Y[k] - my) * scale) * 4);
        TriangleY[k] = (int)std::lround((cy - (t.Z[k] - mz) * scale) * 4);
      }
      SoftFillTriangle(t.Pixel);
    }
  }
  std::vector<unsigned char> rgb((size_t)Side * Side * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint16_t p = pixels[i];
    // Integer scaling maps the full 31 or 63 back to 255 and truncates in between, so the
    // background returns as (24, 24, 32).
    rgb[3 * i] = (unsigned char)((p >> 11) * 255 / 31);
    rgb[3 * i + 1] = (unsigned char)(((p >> 5) & 63) * 255 / 63);
    rgb[3 * i + 2] = (unsigned char)((p & 31) * 255 / 31);
  }
  char path[32];
  snprintf(path, sizeof path, "data\\pic\\x_%s.jpg", CarTable[index].Code);
  MakeFoldersFor(path);
  return stbi_write_jpg(NativePath(path).c_str(), Side, Side, 3, rgb.data(), 92) != 0;
}

}  // namespace

int BuildCarThumbnails(const ContentContext&) {
  char failed[64] = {};
  if (!LoadVehicleObjects(failed)) {
    fprintf(stderr, "kivora_content: thumbnails need the vehicle objects: %s\n", failed);
    return 0;
  }
  int ok = 1;
  // One failed car marks the run as failed, but the others are still drawn and the vehicle objects
  // are still freed.
  for (int i = 0; i < CAR_COUNT; ++i) {
    if (!PaintThumbnail(i)) {
      fprintf(stderr, "kivora_content: could not draw the thumbnail of %s\n", CarTable[i].Code);
      ok = 0;
    }
  }
  FreeVehicleObjects();
  return ok;
}
