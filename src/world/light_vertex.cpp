#include "world/light_vertex.h"

#include "graphics/object_file.h"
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
  int32_t z = normal.z < -65536 ? -65536 : normal.z > 65536 ? 65536 : normal.z;
  const int64_t sky = ((int64_t)z + 65536) / 2;  // 0..65536
  auto lit = [&](int channel) { return (int)(((int64_t)channel * sky) >> 16) >> shift; };
  vertex->Colour[1] = Pack(lit(c.R), lit(c.G), lit(c.B));
}
