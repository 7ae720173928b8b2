// A start grid (type 15): rows and columns of start slots behind a front
// point, straight or bending along a curve after some straight rows.
#pragma once
#include <cstdint>

#include "world/world_object.h"

class StartGrid : public WorldObject {
 public:
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 15; }
  void Prepare() override;
  // The 16.16 position (z 0) and heading of slot i.
  void GetSlotPosition(int i, FixedVec* point, float* heading) const;

  int32_t Flags{};  // bit 0 mirror the columns, bit 1 curved
  uint8_t Columns{2}, Rows{12}, StraightRows{}, Spare{};
  float Heading{}, Height{}, Width{10.0f}, RowSpacing{16.0f}, Stagger{8.0f};
  int32_t CurveEndX{}, CurveEndY{};
  float CurveEndHeading{};
  double CurveX[4]{}, CurveY[4]{};  // metres, coefficients of t^3, t^2, t, 1
  double Chord{};                  // metres
  float FrontX{}, FrontY{};
};
