// A polygon shape drawn through the 3D batch, facing triangles only.
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/view.h"
#include "world/polygon_shape.h"

void PolygonShape::Draw(int) {
  const View* view = CurrentView ? CurrentView : &MainView;
  int firstVertex = 0, firstTriangle = 0;
  for (int p = 0; p < PartCount; ++p) {
    const PolygonPart& part = Parts[p];
    Set3DMaterial(part.Mat ? part.Mat : DefaultMaterial);
    int base = -1;
    for (int i = 0; i < part.VertexCount; ++i) {
      const PolygonVertex& v = Vertices[firstVertex + i];
      const int at = Add3DVertex(v.Position.x / 65536.0f, v.Position.y / 65536.0f, v.Position.z / 65536.0f, v.U, v.V,
                                 v.Colour[0]);
      if (i == 0) base = at;
    }
    for (int i = 0; i < part.TriangleCount && base >= 0; ++i) {
      const PolygonTriangle& t = Triangles[firstTriangle + i];
      const FixedVec& a = Vertices[t.V[0]].Position;
      const double dx = ((double)a.x - view->Position.x), dy = ((double)a.y - view->Position.y),
                   dz = ((double)a.z - view->Position.z);
      if (dx * t.Normal.x + dy * t.Normal.y + dz * t.Normal.z >= 0) continue;
      AddBatchTriangle(base + t.V[0] - firstVertex, base + t.V[2] - firstVertex, base + t.V[1] - firstVertex);
    }
    firstVertex += part.VertexCount;
    firstTriangle += part.TriangleCount;
  }
}
