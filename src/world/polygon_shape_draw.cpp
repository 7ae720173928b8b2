// A polygon shape drawn through the 3D batch, facing triangles only.
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/view.h"
#include "world/polygon_shape.h"

// Each part through the batch, its vertices and face normals first through
// the transform when there is one.
static void DrawParts(const PolygonShape& s, const FixedTransform* t) {
  const View* view = CurrentView ? CurrentView : &MainView;
  int firstVertex = 0, firstTriangle = 0;
  for (int p = 0; p < s.PartCount; ++p) {
    const PolygonPart& part = s.Parts[p];
    Set3DMaterial(part.Mat ? part.Mat : DefaultMaterial);
    int base = -1;
    for (int i = 0; i < part.VertexCount; ++i) {
      const PolygonVertex& v = s.Vertices[firstVertex + i];
      FixedVec at = v.Position;
      if (t) ApplyFixedTransform(*t, v.Position, at);
      const int index = Add3DVertex(at.x / 65536.0f, at.y / 65536.0f, at.z / 65536.0f, v.U, v.V, v.Colour[0]);
      // The batch index of the part's first vertex is the base for its triangles, which relies on
      // the following vertices getting consecutive indices. With no vertices or a negative first
      // index the part's triangles are skipped.
      if (i == 0) base = index;
    }
    for (int i = 0; i < part.TriangleCount && base >= 0; ++i) {
      const PolygonTriangle& tri = s.Triangles[firstTriangle + i];
      FixedVec a = s.Vertices[tri.V[0]].Position, n = tri.Normal;
      if (t) {
        ApplyFixedTransform(*t, a, a);
        FixedMatrixTimesVec(t->Matrix, tri.Normal, n);
      }
      const double dx = ((double)a.x - view->Position.x), dy = ((double)a.y - view->Position.y),
                   dz = ((double)a.z - view->Position.z);
      // The vector runs from the camera to the triangle, so a product of zero or more means that
      // it faces away or is edge-on; a zero normal is dropped too. Only the sign counts, so a
      // scaled normal does no harm.
      if (dx * n.x + dy * n.y + dz * n.z >= 0) continue;
      // Triangle indices count over the whole shape: with firstVertex 10 and base 100, vertex 12
      // becomes 102. The last two corners are swapped, which reverses the winding.
      AddBatchTriangle(base + tri.V[0] - firstVertex, base + tri.V[2] - firstVertex, base + tri.V[1] - firstVertex);
    }
    firstVertex += part.VertexCount;
    firstTriangle += part.TriangleCount;
  }
}

void PolygonShape::Draw(int) { DrawParts(*this, nullptr); }

void PolygonShape::DrawAt(const FixedTransform& transform) { DrawParts(*this, &transform); }
