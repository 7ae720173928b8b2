// Tyre marks on the road: a ring of segments, each the cross line of a mark
// joined to the segment before it. Filled by the car step, drawn by the world.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct SkidSegment {
  FixedVec A, B;          // the two ends of the mark's cross line, 16.16 world
  SkidSegment* Previous;  // null for the first segment of a mark
  SkidSegment* Next;
  uint16_t Stamp;         // the caller's path node, to draw a range of the track
  uint8_t Opacity;
  uint8_t Batch;          // batch that last emitted its vertices; 255 not drawn this frame
  int16_t FirstVertex;    // batch index of A (B follows it)
  uint8_t Stretch;        // calls since the mark last gained a segment
};

enum { SkidRingSize = 8192, SkidNotDrawn = 255 };

extern SkidSegment SkidRing[SkidRingSize];
extern int SkidCursor;
extern int SkidRingWrapped;

void ClearSkidMarks();
// Adds to the mark that segment previous ends (-1 starts a new mark) and
// returns the segment to pass as previous next time. intensity 0..1.
int AddSkidMark(const FixedVec& a, const FixedVec& b, float intensity, int previous, uint16_t stamp);
// The segments whose stamp lies in from <= stamp < to (a window over the wrap
// when to <= from); (0, 0) draws every segment.
void DrawSkidMarks(int from, int to);
