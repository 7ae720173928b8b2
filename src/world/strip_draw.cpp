// Strips as drawn: boards, fences and wall faces standing upright, the
// triangles that face the camera in the material's colour lit for the
// plane's normal, textured where the strip says so.
#include <strings.h>

#include <cmath>
#include <cstring>

#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/vertex_lighting.h"
#include "graphics/view.h"
#include "world/strip_object.h"
#include "world/track_materials.h"
#include "world/world.h"

static bool EndsWithNoCase(const char* name, const char* suffix) {
  const size_t n = strlen(name), k = strlen(suffix);
  return n > k && !strcasecmp(name + n - k, suffix);
}

const TrackMaterial* StripObject::GetMaterial() const {
  const World* w = CurrentWorld;
  if (!w || MaterialIndex >= w->Materials.Count) return nullptr;
  return &w->Materials.Items[MaterialIndex];
}

void StripObject::MapTexture(int64_t o0, int64_t o1, int64_t h0, int64_t h1) {
  const TrackMaterial* m = GetMaterial();
  if (!(Flags & Textured) || !m || o1 <= o0 || h1 <= h0) return;
  for (const char* s : {"ALPHA", "ALP15", "ALP24", "ATEST"})
    if (EndsWithNoCase(m->TextureName, s)) Flags |= AlphaMaterial;
  const int8_t* o = MaterialOrientations[m->Orientation >= 0 && m->Orientation < 8 ? m->Orientation : 0];
  for (int i = 0; i < PointCount; ++i) {
    StripPoint& p = Points[i];
    // The point's place in the rectangle, then the material's part of the
    // picture and its orientation.
    const double fu = (double)(p.Offset - o0) / (double)(o1 - o0), fv = (double)(p.Height - h0) / (double)(h1 - h0);
    const double u = (m->Rect[2] + fu * m->Rect[0]) / 64.0, v = (m->Rect[3] + fv * m->Rect[1]) / 64.0;
    const double tu = o[0] * u + o[1] * v + o[4], tv = o[2] * u + o[3] * v + o[5];
    auto word = [](double f) { return (uint16_t)std::lround(f < 0 ? 0 : (f > 1 ? 65535 : f * 65535)); };
    p.U = word(tu);
    p.V = word(tv);
  }
}

void StripObject::Draw() {
  if (!TriangleCount || !Points) return;
  const TrackMaterial* m = GetMaterial();
  if (!m) return;
  const View* v = CurrentView ? CurrentView : &MainView;
  // The centre culled with the radius: nothing wholly behind the eye.
  Vec3 right, forward, up;
  GetViewAxes(&right, &forward, &up);
  const double cx = (CentreX - (double)v->Position.x) / 65536, cy = (CentreY - (double)v->Position.y) / 65536,
               cz = (CentreZ - (double)v->Position.z) / 65536;
  if (cx * forward.x + cy * forward.y + cz * forward.z < -Radius / 65536.0) return;
  // The plane's normal a x up, a = (cos h, sin h): the triangles wound
  // positively in (offset, height) face its side.
  const double nx = std::sin(Heading), ny = -std::cos(Heading);
  const double ex = (v->Position.x - (double)X) / 65536, ey = (v->Position.y - (double)Y) / 65536;
  const bool positive = ex * nx + ey * ny >= 0;
  const uint8_t side = positive ? FacesPositive : FacesNegative;
  if (!(Flags & side)) return;
  const double sign = positive ? 1 : -1;
  const FixedVec normal{(int32_t)std::lround(sign * nx * 65536), (int32_t)std::lround(sign * ny * 65536), 0};
  FixedVec camera;
  FixedMatrixTimesVec(CameraMatrix.Matrix, normal, camera);
  const uint32_t colour = LightColour(camera, &m->LitColour);
  const bool textured = (Flags & Textured) && m->Texture;
  Set3DMaterial(textured ? m->Texture : DefaultMaterial);
  int base = -1;
  for (int i = 0; i < PointCount; ++i) {
    const FixedVec p = GetPointPosition(1, i);
    const int at = Add3DVertex(p.x / 65536.0f, p.y / 65536.0f, p.z / 65536.0f, textured ? Points[i].U / 65535.0f : 0,
                               textured ? Points[i].V / 65535.0f : 0, colour);
    if (i == 0) base = at;
  }
  if (base < 0) return;
  for (int i = 0; i < TriangleCount; ++i) {
    const StripTriangle& t = Triangles[i];
    if (!(t.Flags & side) || t.Point[0] >= PointCount || t.Point[1] >= PointCount || t.Point[2] >= PointCount) continue;
    // Wound counter-clockwise as the camera sees it: the batch takes the
    // other order, as it does for polygon shapes.
    AddBatchTriangle(base + t.Point[0], base + t.Point[2], base + t.Point[1]);
  }
}
