// The start-light gantry of the generated venues: an object-file model of a
// beam on two posts with four lamps, whose colour cells are named by their
// mappings "l_red1", "l_red2", "l_red3" and "l_green" for the start lights.
#include <cstdio>

#include "model_objects.h"
#include "venue_builder.h"
#include "world/duplicator.h"

namespace {

// Box corners and twelve outward triangles over them.
const int Corner[8][3] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
const int Faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 2, 6}, {0, 6, 4},
                          {1, 5, 7}, {1, 7, 3}, {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6}};

struct Box {
  double x, y, z, hx, hy, hz;
  int column;
};

}  // namespace

EObject* MakeGantryModel() {
  // Lamps poke through both faces of the beam: they show from either side.
  const Box boxes[] = {
      {0, 0, 5.4, 7.7, 0.3, 0.4, 0},   {-7.5, 0, 2.5, 0.2, 0.2, 2.5, 0}, {7.5, 0, 2.5, 0.2, 0.2, 2.5, 0},
      {-1.8, 0, 5.4, 0.35, 0.36, 0.3, 1}, {-0.6, 0, 5.4, 0.35, 0.36, 0.3, 2}, {0.6, 0, 5.4, 0.35, 0.36, 0.3, 3},
      {1.8, 0, 5.4, 0.35, 0.36, 0.3, 4},
  };
  const int count = (int)(sizeof boxes / sizeof boxes[0]);
  EObject* o = new EObject();
  MakeModelObject(o, "start_gantry", count * 8, count * 12, 1, 5, "FIGURE", 0);
  o->LevelCount = 1;
  o->LevelDistance[0] = 800 << 16;
  static const char* const Names[5] = {"main", "l_red1", "l_red2", "l_red3", "l_green"};
  delete[] o->Mappings.Items;
  o->Mappings.Count = 5;
  o->Mappings.Items = new TextureMapping[5]();
  for (int k = 0; k < 5; ++k) {
    TextureMapping& m = o->Mappings.Items[k];
    snprintf(m.Name, sizeof m.Name, "%s", Names[k]);
    m.AxisType = 2;
    m.UB = m.VB = 65536;
  }
  // The beam dark grey; the lamps in their off colours, dark red and dark
  // green, until lit (not darkened by the light scheme).
  SetModelCell(o, 0, 0, 60, 62, 66, "");
  for (int k = 1; k <= 3; ++k) SetModelCell(o, 0, k, 50, 20, 20, "");
  SetModelCell(o, 0, 4, 20, 50, 20, "");
  for (int k = 0; k < 5; ++k) {
    o->Colours.Cell(0, k)->Mapping = (uint16_t)k;
    if (k) o->Colours.Cell(0, k)->Colour.Extra = 1;
  }
  for (int b = 0; b < count; ++b) {
    const Box& x = boxes[b];
    for (int k = 0; k < 8; ++k)
      o->Points[b * 8 + k].Position = FixedVec{(int32_t)((x.x + Corner[k][0] * x.hx) * 65536),
                                               (int32_t)((x.y + Corner[k][1] * x.hy) * 65536),
                                               (int32_t)((x.z + Corner[k][2] * x.hz) * 65536)};
    for (int f = 0; f < 12; ++f)
      SetModelTriangle(&o->Triangles[b * 12 + f], b * 8 + Faces[f][0], b * 8 + Faces[f][1], b * 8 + Faces[f][2],
                       x.column, 0, 0);
  }
  return o;
}
