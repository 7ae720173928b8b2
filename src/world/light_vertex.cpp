/*
 * Turns cell colours and normals into packed vertex colours. LightVertex writes a darkened colour
 * and a second one scaled by how far the normal points up, while AmbientPart takes an already lit
 * colour and keeps its ambient share, using CurrentWorld's sun and MainView's light colours.
 */
#include "world/light_vertex.h"

#include <cmath>

#include "graphics/object_file.h"
#include "graphics/view.h"
#include "world/world.h"
#include "world/polygon_shape.h"

namespace {
uint32_t Pack(int r, int g, int b) { return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b; }
}  // namespace

void LightVertex(PolygonVertex* vertex, const ColourCell* cell, const FixedVec& normal, int shift) {
  const Colour4& c = cell->Colour;
  if (c.Extra & 1) {
    vertex->Colour[0] = vertex->Colour[1] = Pack(c.R, c.G, c.B);
    return;
  }
  shift &= 3;
  vertex->Colour[0] = Pack(c.R >> shift, c.G >> shift, c.B >> shift);
  // The clamp holds sky within 0..65536, so an overlong normal cannot push a channel into its
  // neighbour in Pack. At z 0, a channel of 200 with shift 1 gives 100, then 50.
  int32_t z = normal.z < -65536 ? -65536 : normal.z > 65536 ? 65536 : normal.z;
  const int64_t sky = ((int64_t)z + 65536) / 2;  // 0..65536
  auto lit = [&](int channel) { return (int)(((int64_t)channel * sky) >> 16) >> shift; };
  vertex->Colour[1] = Pack(lit(c.R), lit(c.G), lit(c.B));
}

uint32_t AmbientPart(uint32_t lit, const float normal[3]) {
  const World* world = CurrentWorld;
  const FixedVec sun = world ? world->SunDirection : FixedVec{0, 0, 65536};
  float s = (normal[0] * (float)sun.x + normal[1] * (float)sun.y + normal[2] * (float)sun.z) / 65536.0f;
  if (!(s > 0.0f)) return lit;  // in its own shade: all of it is ambient
  const uint8_t ambient[3] = {MainView.GroundColour.R, MainView.GroundColour.G, MainView.GroundColour.B};
  uint32_t out = lit & 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const float a = (float)ambient[i], total = a + (float)MainView.LightColour[i] * s;
    // Ambient 60, light 120 and s 0.5 make a total of 120 and a share of 0.5, so a lit channel of
    // 200 returns 100.
    const float share = total > 0.0f ? a / total : 1.0f;
    out |= (uint32_t)std::lround((float)((lit >> shift) & 0xff) * share) << shift;
  }
  return out;
}
