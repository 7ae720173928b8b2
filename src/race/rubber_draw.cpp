#include <cstdint>

#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/shared_textures.h"
#include "race/rubber.h"
#include "race/track_path.h"

namespace {

// Nodes a batch takes before it is flushed (three vertices a node).
constexpr int NodesPerBatch = 1024;

// The node's three points; the index of the first.
int AddNodeVertices(const PathNode& node) {
  static const float u[3] = {0.0f, 0.5f, 1.0f};
  int first = -1;
  for (int k = 0; k < 3; ++k) {
    const PathCrossPoint& p = node.CrossPoints[k];
    const int index = Add3DVertex(FixedToFloatValue(p.Point.x), FixedToFloatValue(p.Point.y),
                                  FixedToFloatValue(p.Point.z), u[k], 0.5f, p.Colour);
    if (k == 0) first = index;
  }
  return first;
}

}  // namespace

void DrawPathSegment(const TrackPath* path, int start, int count) {
  if (!path || path->NodeCount <= 0 || !path->Nodes || count <= 0) return;
  const int n = path->NodeCount;
  int at = ((start % n) + n) % n;
  Set3DMaterial(SharedMaterials.RaceLine);
  SetDepthAlphaMode(1, 0, 1, 0);
  int previous = AddNodeVertices(path->Nodes[at]);
  int inBatch = 1;
  for (int k = 0; k < count; ++k) {
    const int last = at;
    at = at + 1 < n ? at + 1 : 0;
    if (inBatch == NodesPerBatch) {
      // A full batch goes out; the last node starts the next one again.
      Flush3DBatch();
      Set3DMaterial(SharedMaterials.RaceLine);
      previous = AddNodeVertices(path->Nodes[last]);
      inBatch = 1;
    }
    const int next = AddNodeVertices(path->Nodes[at]);
    ++inBatch;
    const int l0 = previous, m0 = previous + 1, r0 = previous + 2, l = next, m = next + 1, r = next + 2;
    AddBatchTriangle(m0, l0, l);
    AddBatchTriangle(m0, l, m);
    AddBatchTriangle(r0, m0, m);
    AddBatchTriangle(r0, m, r);
    previous = next;
  }
  Flush3DBatch();
  SetDepthAlphaMode(0, 1, 1, 0);
}
