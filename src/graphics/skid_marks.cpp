/*
 * Keeps tyre marks in a fixed ring of linked segments and draws them as quads, each one spanning a
 * segment and its Previous. AddSkidMark either takes the slot at the cursor or moves the mark's
 * last segment, and the index it returns must come back as previous for the mark to go on.
 * DrawSkidMarks walks the ring from the oldest slot to the newest, so that a segment normally
 * finds the vertices of its Previous already in the batch.
 */
#include "graphics/skid_marks.h"

#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/shared_textures.h"

SkidSegment SkidRing[SkidRingSize];
int SkidCursor = 0;
int SkidRingWrapped = 0;

namespace {

const int kFadeStart = SkidRingSize - 512;  // the oldest segments beyond this fade out
const int kQuadsPerBatch = 1024;
const int kBatchesPerFrame = SkidRingSize / kQuadsPerBatch;

// Clamped before narrowing: an intensity of 1.2 gives 306 and then 255, where a bare cast would
// wrap to 50.
uint8_t OpacityOf(float intensity) {
  const int32_t v = RoundToInt(intensity * 255.0f);
  return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The slot at the cursor, cut loose from the mark it belonged to.
int TakeSlot() {
  const int slot = SkidCursor;
  SkidSegment& s = SkidRing[slot];
  if (s.Next) {
    // The follower becomes the first segment of its mark, and opacity 0 lets the shortened mark
    // start transparent, as a new one does.
    s.Next->Previous = nullptr;
    s.Next->Opacity = 0;
  }
  if (s.Previous && s.Previous->Next == &s) s.Previous->Next = nullptr;
  s.Next = nullptr;
  if (++SkidCursor == SkidRingSize) {
    SkidCursor = 0;
    SkidRingWrapped = 1;
  }
  return slot;
}

// With from 900 and to 20 the stamps 950 and 5 pass and 500 does not; equal bounds let every stamp
// pass.
bool InWindow(int stamp, int from, int to) {
  if (to > from) return stamp >= from && stamp < to;
  return stamp >= from || stamp < to;
}

uint32_t MarkColour(int opacity) { return (uint32_t)opacity << 24; }

void EmitEnds(SkidSegment& s, int opacity, int batch) {
  s.FirstVertex = (int16_t)Add3DVertex(FixedToFloatValue(s.A.x), FixedToFloatValue(s.A.y),
                                       FixedToFloatValue(s.A.z), 0.0f, 0.5f, MarkColour(opacity));
  Add3DVertex(FixedToFloatValue(s.B.x), FixedToFloatValue(s.B.y), FixedToFloatValue(s.B.z), 1.0f, 0.5f,
              MarkColour(opacity));
  s.Batch = (uint8_t)batch;
}

}  // namespace

void ClearSkidMarks() {
  SkidCursor = 0;
  SkidRingWrapped = 0;
  for (SkidSegment& s : SkidRing) s = SkidSegment{};
}

int AddSkidMark(const FixedVec& a, const FixedVec& b, float intensity, int previous, uint16_t stamp) {
  // A previous segment that the ring is about to overwrite cannot be continued.
  if (previous < 0 || previous >= SkidRingSize || previous == SkidCursor) {
    const int slot = TakeSlot();
    SkidSegment& s = SkidRing[slot];
    s = SkidSegment{a, b, nullptr, nullptr, stamp, 0, SkidNotDrawn, 0, 0};
    return slot;
  }
  SkidSegment& p = SkidRing[previous];
  const int c = p.Stretch;
  // A mark's first three calls take slots with Stretch 0, 1 and 2. The next seven only move the
  // last segment's ends while Stretch runs 3 to 8 and then 1, and the call after that takes a new
  // slot with 2, so a long mark uses one slot for eight calls.
  if (c + 1 <= 2) {
    const int slot = TakeSlot();
    SkidSegment& s = SkidRing[slot];
    s = SkidSegment{a, b, &p, nullptr, stamp, OpacityOf(intensity), SkidNotDrawn, 0, (uint8_t)(c + 1)};
    p.Next = &s;
    return slot;
  }
  p.A = a;
  p.B = b;
  p.Opacity = OpacityOf(intensity);
  p.Stretch = (uint8_t)(c == 8 ? 1 : c + 1);
  return previous;
}

void DrawSkidMarks(int from, int to) {
  if (from == 0 && to == 0) {
    from = -1;
    to = SkidRingSize;
  }
  Set3DMaterial(SharedMaterials.RaceLine);
  SetDepthAlphaMode(1, 0, 1, 0);
  // Before the first wrap the slots below the cursor are filled; after it all are, and the cursor
  // stands on the oldest.
  const int used = SkidRingWrapped ? SkidRingSize : SkidCursor;
  const int first = SkidRingWrapped ? SkidCursor : 0;
  const int fading = used > kFadeStart ? used - kFadeStart : 0;
  int batch = 0, quads = 0;
  for (int k = 0; k < used; ++k) {
    SkidSegment& s = SkidRing[(first + k) % SkidRingSize];
    if (!InWindow(s.Stamp, from, to)) {
      s.Batch = SkidNotDrawn;
      continue;
    }
    int opacity = s.Opacity;
    // With a full ring fading is 512, so k = 0 gives opacity 0 and k = 256 half. With 7780 used it
    // is 100 and the oldest keeps 412/512, so marks dim gradually as the ring fills.
    if (k < fading) opacity = opacity * (512 - fading + k) / 512;
    SkidSegment* p = s.Previous;
    // Indexes hold only within one batch, so a Previous left in an earlier batch, or outside the
    // window, is emitted again here.
    if (p && p->Batch != batch) EmitEnds(*p, p->Opacity, batch);
    EmitEnds(s, opacity, batch);
    if (!p) continue;
    const int pa = p->FirstVertex, pb = pa + 1, a = s.FirstVertex, b = a + 1;
    AddBatchTriangle(pb, pa, a);
    AddBatchTriangle(pb, a, b);
    if (++quads == kQuadsPerBatch) {
      Flush3DBatch();
      quads = 0;
      if (++batch < kBatchesPerFrame - 1) Set3DMaterial(SharedMaterials.RaceLine);
    }
  }
  // batch reaches 8 only when the 8192nd quad was flushed in the loop, and then nothing is left to
  // draw.
  if (batch < kBatchesPerFrame) Flush3DBatch();
  SetDepthAlphaMode(0, 1, 1, 0);
}
