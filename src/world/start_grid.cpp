/*
 * Turns a start grid's record into world positions and headings for its slots. Read fills the
 * layout; Prepare then derives the forward vector and, for a curved grid, two cubics in t;
 * GetSlotPosition evaluates them for one slot and changes nothing. Prepare has to follow Read, and
 * any later change to the position, heading or curve end, because slots on the bend use its stored
 * results.
 */
#include "world/start_grid.h"

#include <cmath>

#include "frame/binary_file.h"
#include "world/cubic.h"

int StartGrid::Read(BinaryFile& file, int) {
  Flags = file.ReadInt();
  Columns = (uint8_t)file.ReadByte();
  Rows = (uint8_t)file.ReadByte();
  StraightRows = (uint8_t)file.ReadByte();
  Spare = (uint8_t)file.ReadByte();
  Heading = file.ReadFloat();
  Height = file.ReadFloat();
  Width = file.ReadFloat();
  RowSpacing = file.ReadFloat();
  Stagger = file.ReadFloat();
  CurveEndX = CurveEndY = 0;
  CurveEndHeading = 0.0f;
  if (Flags & 2) {
    CurveEndX = file.ReadInt();
    CurveEndY = file.ReadInt();
    CurveEndHeading = file.ReadFloat();
  }
  if (Columns == 0) Columns = 1;  // a grid of no columns would divide by zero
  return !file.PastEnd;
}

void StartGrid::Prepare() {
  Radius = 0;
  MinX = MaxX = CentreX = X;
  MinY = MaxY = CentreY = Y;
  CentreZ = 0;
  FrontX = -std::sin(Heading);
  FrontY = std::cos(Heading);
  const double x = X / 65536.0, y = Y / 65536.0;
  if (Flags & 2) {
    const double sx = x - StraightRows * RowSpacing * FrontX, sy = y - StraightRows * RowSpacing * FrontY;
    const double ex = CurveEndX / 65536.0, ey = CurveEndY / 65536.0;
    Chord = std::hypot(sx - ex, sy - ey);
    const double efx = -std::sin(CurveEndHeading), efy = std::cos(CurveEndHeading);
    // t runs from the far end of the bend (0) up to where the straight rows stop (1). Both
    // tangents point forwards and are as long as the chord.
    Hermite(CurveX, ex, sx, efx * Chord, FrontX * Chord);
    Hermite(CurveY, ey, sy, efy * Chord, FrontY * Chord);
  } else {
    CurveEndHeading = Heading;
    CurveEndX = (int32_t)std::lround((x - Rows * RowSpacing * FrontX) * 65536.0);
    CurveEndY = (int32_t)std::lround((y - Rows * RowSpacing * FrontY) * 65536.0);
    Chord = 0.0;
  }
}

void StartGrid::GetSlotPosition(int i, FixedVec* point, float* heading) const {
  const int columns = Columns ? Columns : 1;
  const int row = i / columns, column = i % columns;
  double lateral = 0.0;
  if (columns > 1) {
    const double f = (double)column / (columns - 1);
    lateral = (Flags & 1 ? 0.5 - f : f - 0.5) * Width;
  }
  double px, py, h;
  if ((Flags & 2) && row >= StraightRows && Chord > 0.0) {
    // Rows further back get a smaller t: with an 80 m chord, 16 m rows and 8 m stagger, column 1
    // of the second curved row has t = (80 - 16 - 8) / 80 = 0.7.
    const double t = (Chord - (row - StraightRows) * RowSpacing - column * Stagger) / Chord;
    px = Cubic(CurveX, t);
    py = Cubic(CurveY, t);
    const double dx = CubicSlope(CurveX, t), dy = CubicSlope(CurveY, t);
    // Undoes forward = (-sin h, cos h), so the slot faces along the curve.
    h = std::atan2(-dx, dy);
    px += lateral * std::cos(h);
    py += lateral * std::sin(h);
  } else {
    const double along = -(row * RowSpacing + column * Stagger);
    px = X / 65536.0 + along * -std::sin(Heading) + lateral * std::cos(Heading);
    py = Y / 65536.0 + along * std::cos(Heading) + lateral * std::sin(Heading);
    h = Heading;
  }
  *point = FixedVec{(int32_t)std::lround(px * 65536.0), (int32_t)std::lround(py * 65536.0), 0};
  *heading = (float)h;
}
