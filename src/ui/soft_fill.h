// Filling rectangles, spans and triangles into a plain pixel buffer (the
// software surface), for textures the program paints itself. Triangle corners
// are in quarter pixels; coverage is all or nothing per pixel.
#pragma once
#include <cstdint>

extern uint8_t* SoftSurface;
extern int SoftPitch;
extern int SoftBitsPerPixel;  // 16 or 32
extern int SoftClipTop, SoftClipBottom;
extern uint32_t SoftColour;
extern uint32_t SoftColourDoubled;
extern uint8_t* SoftRow;
extern int TriangleX[3], TriangleY[3];

struct SoftEdge {
  int X;
  int Error;
  int Step;
  int XMajor;
  int DX, DY;
};

void SoftSetColour(uint32_t value);
void SoftSetRow(int y);
void SoftFillSpan(int x0, int x1);
void SoftFillRect(int x0, int y0, int x1, int y1, uint32_t value);
void SoftClear(uint32_t value);
void SoftEdgeSetup(SoftEdge* edge, int from, int to);
void SoftFillTriangle(uint32_t value);

// Points the software surface (and the display size the fill clips to) at a
// 16-bit R5G6B5 image of side x side pixels for its lifetime, and puts every
// value back afterwards.
class SoftSurfaceTarget {
 public:
  SoftSurfaceTarget(uint16_t* pixels, int side);
  ~SoftSurfaceTarget();
  SoftSurfaceTarget(const SoftSurfaceTarget&) = delete;
  SoftSurfaceTarget& operator=(const SoftSurfaceTarget&) = delete;

 private:
  uint8_t* surface_;
  int pitch_, bits_, clipTop_, clipBottom_, width_, height_;
  uint32_t (*packer_)(int, int, int);
};
