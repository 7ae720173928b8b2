// The rubber band's drawing on the recording device: four triangles a step
// between nodes, wrapping round the path, in batches that never overfill.
#include <gtest/gtest.h>

#include <vector>

#include "device_fixture.h"
#include "graphics/draw_batches.h"
#include "race/rubber.h"
#include "race/track_path.h"

using RubberLineTest = RecordingDeviceTest;

TEST_F(RubberLineTest, FourTrianglesAStepInBatchesOfAThousandNodes) {
  static PathNode nodes[3000];
  TrackPath path;
  path.Nodes = nodes;
  path.NodeCount = 3000;
  for (int i = 0; i < path.NodeCount; ++i)
    for (int k = 0; k < 3; ++k) {
      // 65536 is 1.0 in fixed point, so the nodes lie one unit apart along y with cross points at
      // x = -1, 0 and 1.
      nodes[i].CrossPoints[k].Point = FixedVec{(k - 1) * 65536, i * 65536, 0};
      nodes[i].CrossPoints[k].Colour = 0x80000000u;
    }
  struct Case {
    int start, count;
    // 1024 steps are one over the limit and take two draws, and 3000 steps split into 1023 + 1023
    // + 954. Starting at 2990 for 20 steps wraps past node 2999 without costing an extra draw.
    int draws;  // batches of at most 1023 steps
  } cases[] = {{0, 10, 1}, {2990, 20, 1}, {5, 1023, 1}, {5, 1024, 2}, {2990, 3000, 3}, {0, 0, 0}};
  for (const Case& c : cases) {
    BeginFrame();
    const int draws = D3DDevice->counts.draws, primitives = D3DDevice->counts.primitives;
    DrawPathSegment(&path, c.start, c.count);
    EXPECT_EQ(D3DDevice->counts.draws - draws, c.draws) << c.start << " + " << c.count;
    EXPECT_EQ(D3DDevice->counts.primitives - primitives, 4 * c.count) << c.start << " + " << c.count;
    EXPECT_EQ(Batch3D.vertexCount, 0) << "flushed";
    EndFrame();
  }
  TrackPath empty;
  BeginFrame();
  const int draws = D3DDevice->counts.draws;
  DrawPathSegment(&empty, 0, 10);
  DrawPathSegment(nullptr, 0, 10);
  EXPECT_EQ(D3DDevice->counts.draws, draws);
  EndFrame();
  // The nodes are a static array, so path lets go of them before it is destroyed.
  path.Nodes = nullptr;
  path.NodeCount = 0;
}
