// The layout editor's markers in the 3-D scene: a flat arrow at the start
// position, a flat bar across each gate, a flat ring at each circle, in the
// colours of their kinds.
#include <cmath>

#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/shared_textures.h"
#include "race/game_session.h"
#include "world/free_view.h"
#include "world/layout_objects.h"
#include "world/placed_object.h"
#include "world/world.h"

namespace {

// Indexed by the result of GetLayoutObjectKind, from 1 for the start to 5 for the third
// checkpoint. Entry 0 only fills the slot, since kind 0 is skipped before the lookup.
const uint32_t KindColours[] = {0, 0xFF64DC3C, 0xFFE66E5A, 0xFF0000FF, 0xFFA0A0FF, 0xFF00FFFF};
const uint32_t RestrictedColour = 0xFFFF0000, CheckerColour = 0xFF00FF00;
const float Lift = 0.05f;  // metres above the ground, clear of it

// A batch that the next shape would overfill goes first.
void Room(int vertices) {
  // One number serves both limits, because no shape here makes more triangles than vertices: a
  // quad has 4 of each, an arrow head 3 vertices and 2 triangles. Call it before a shape's first
  // vertex, as the indices Add3DVertex returns belong to the current batch.
  if (Batch3D.vertexCount + vertices <= 4096 && Batch3D.triangleCount + vertices <= 4096) return;
  Flush3DBatch();
  Set3DMaterial(SharedMaterials.DefaultPlain);
}

// A flat quad seen from above and below.
void Quad(const float (&p)[4][3], uint32_t colour) {
  Room(4);
  const int a = Add3DVertex(p[0][0], p[0][1], p[0][2], 0, 0, colour);
  const int b = Add3DVertex(p[1][0], p[1][1], p[1][2], 0, 0, colour);
  const int c = Add3DVertex(p[2][0], p[2][1], p[2][2], 0, 0, colour);
  const int d = Add3DVertex(p[3][0], p[3][1], p[3][2], 0, 0, colour);
  // The corners must run in order round the outline, since the quad is split along p[0] to p[2].
  // The second pair repeats both triangles with the winding reversed.
  AddBatchTriangle(a, b, c), AddBatchTriangle(a, c, d);
  AddBatchTriangle(a, c, b), AddBatchTriangle(a, d, c);
}

// A rectangle in the frame of a heading: forward f0..f1, across s0..s1.
void Rect(float x, float y, float z, float heading, float f0, float f1, float s0, float s1, uint32_t colour) {
  // Heading 0 faces +y with +x across, and a positive heading turns towards -x: at a quarter turn
  // forward is (-1, 0) and across is (0, 1).
  const float fx = -std::sin(heading), fy = std::cos(heading), lx = fy, ly = -fx;
  const float p[4][3] = {{x + fx * f0 + lx * s0, y + fy * f0 + ly * s0, z}, {x + fx * f1 + lx * s0, y + fy * f1 + ly * s0, z},
                         {x + fx * f1 + lx * s1, y + fy * f1 + ly * s1, z}, {x + fx * f0 + lx * s1, y + fy * f0 + ly * s1, z}};
  Quad(p, colour);
}

void Arrow(float x, float y, float z, float heading, uint32_t colour) {
  Rect(x, y, z, heading, -1.0f, 0.2f, -0.5f, 0.5f, colour);  // the shaft, 1 m wide
  const float fx = -std::sin(heading), fy = std::cos(heading), lx = fy, ly = -fx;
  // The shaft made room only for itself, so the head asks again before its own vertices.
  Room(3);
  const int a = Add3DVertex(x + fx * 1.0f, y + fy * 1.0f, z, 0, 0, colour);
  const int b = Add3DVertex(x + fx * 0.2f + lx, y + fy * 0.2f + ly, z, 0, 0, colour);
  const int c = Add3DVertex(x + fx * 0.2f - lx, y + fy * 0.2f - ly, z, 0, 0, colour);
  AddBatchTriangle(a, b, c), AddBatchTriangle(a, c, b);
}

void Ring(float x, float y, float z, float radius, uint32_t colour) {
  // The band is 1 m wide inside the radius: radius 5 gives 4 to 5. At 1 m or less it becomes a
  // full disc, and radius 0 still shows as a disc of 0.25 m.
  const float inner = radius > 1.0f ? radius - 1.0f : 0.0f, outer = radius > 0.25f ? radius : 0.25f;
  for (int i = 0; i < 24; ++i) {
    const float a0 = (float)i * 6.2831853f / 24, a1 = (float)(i + 1) * 6.2831853f / 24;
    const float p[4][3] = {{x + inner * std::cos(a0), y + inner * std::sin(a0), z},
                           {x + outer * std::cos(a0), y + outer * std::sin(a0), z},
                           {x + outer * std::cos(a1), y + outer * std::sin(a1), z},
                           {x + inner * std::cos(a1), y + inner * std::sin(a1), z}};
    Quad(p, colour);
  }
}

}  // namespace

void DrawLayoutMarkers() {
  const FreeView* f = TheFreeView;
  World* w = CurrentWorld;
  if (!f || !w || !f->EditAllowed || IsReplayPlayback() || !(FreeViewOptions & FreePlaceObjects) ||
      (FreeViewOptions & FreeHidePanels))
    return;
  Set3DMaterial(SharedMaterials.DefaultPlain);
  SetDepthAlphaMode(0, 1, 1, 0);
  for (int i = 0; i < w->AddedObjectCount; ++i) {
    const PlacedObject* p = GetAddedObject(i);
    const int kind = GetLayoutObjectKind(p);
    // This also guards the reads below: GetAddedObject may give null, and null has kind 0.
    if (!kind) continue;
    const float x = FixedToFloatValue(p->X), y = FixedToFloatValue(p->Y), z = p->Height + Lift;
    // A gate's bar is 1 m deep and reaches HalfWidth metres to each side, so a half width of 6
    // draws 12 m.
    if (kind == 1)
      Arrow(x, y, z, p->HeadingRadians, KindColours[1]);
    else
      Rect(x, y, z, p->HeadingRadians, -0.5f, 0.5f, -(float)p->HalfWidth, (float)p->HalfWidth, KindColours[kind]);
  }
  for (int i = 0; i < LayoutCircleCount; ++i) {
    const LayoutCircle& c = LayoutCircles[i];
    const FixedVec& at = c.Transform.Translation;
    Ring(FixedToFloatValue(at.x), FixedToFloatValue(at.y), FixedToFloatValue(at.z) + Lift,
         (float)LayoutCircleRadius(c.Record), IsRestrictedArea(c.Record) ? RestrictedColour : CheckerColour);
  }
  Flush3DBatch();
}
