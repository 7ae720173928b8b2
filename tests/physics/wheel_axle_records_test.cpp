// The wheel and axle records: readers, derived tyre dimensions and profile,
// resets, wear tests and heat segments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/binary_file.h"
#include "physics/axle.h"
#include "physics/tyre_capacities.h"
#include "physics/tyre_tables.h"
#include "physics/wheel.h"
#include "test_support/tyre_rig.h"

namespace {

// A memory image: the 8-byte header and the body's 32-bit words.
std::vector<unsigned char> Image(const std::vector<float>& words) {
  // The eight header bytes stay zero. The words follow as raw bit patterns in the machine's own
  // byte order, so a test can overwrite one of them with an integer.
  std::vector<unsigned char> bytes(8, 0);
  for (float f : words) {
    unsigned char b[4];
    std::memcpy(b, &f, 4);
    bytes.insert(bytes.end(), b, b + 4);
  }
  return bytes;
}

}  // namespace

TEST(TyreTables, SurfaceTableIsTheChecksummedBytes) {
  EXPECT_EQ(sizeof(TyreSurfaces), 204u);
  EXPECT_EQ(TyreSurfaces[8].Drag, 0.5f);
  EXPECT_EQ(TyreSurfaces[4].DirtPercent, 16);
  EXPECT_EQ(TyreSurfaces[13].Spare, 100);
  EXPECT_EQ(TyreCompounds[3].Optimum, 115.0f);
  // A kind outside the table falls back to entry 0 instead of reading past the end.
  EXPECT_EQ(&SurfaceOfKind(99), &TyreSurfaces[0]);
}

TEST(AxleRecord, ReadsSixteenValuesAndDropsTwo) {
  const std::vector<float> words = {0.2f, 0.5f, 0.2f, 0.15f, 0.0f, 0.3f, 0.05f, 99.0f,
                                    0.1f, -0.02f, 0.03f, 1.6f, 98.0f, 0.4f, 0.3f, 0.2f};
  std::vector<unsigned char> bytes = Image(words);
  int type = 3;
  // The fifth word is an integer in the record, so its bits replace the 0.0f placeholder: 8 header
  // bytes plus 4 words of 4 bytes gives offset 24.
  std::memcpy(&bytes[8 + 16], &type, 4);
  BinaryFile file;
  int reserved = 0, version = 0;
  file.OpenMemory(bytes.data(), (int)bytes.size(), &reserved, &version);
  Axle axle;
  axle.Read(file);
  EXPECT_FALSE(file.PastEnd);
  EXPECT_EQ(axle.SuspensionType, 3);
  // The expected values prove which words are dropped. Caster is word 6, counted from zero, and
  // the inclination is word 8, so the 99 between them was skipped. Track is word 11 and the lower
  // arm word 13, so the 98 was skipped too. A reader that kept either would shift all later
  // fields.
  EXPECT_FLOAT_EQ(axle.Caster, 0.05f);
  EXPECT_FLOAT_EQ(axle.KingpinInclination, 0.1f);
  EXPECT_FLOAT_EQ(axle.Track, 1.6f);
  EXPECT_FLOAT_EQ(axle.LowerArmLength, 0.4f);
  EXPECT_FLOAT_EQ(axle.StrutLength, 0.2f);
}

TEST(AxleRecord, DerivedDimensionsAndProfiles) {
  Axle axle;
  axle.TyreWidth = 0.2f;
  axle.AspectRatio = 0.5f;
  axle.RimRadius = 0.2f;
  axle.RimWidth = 0.18f;
  axle.BuildTyreProfile(0.0f, 0, nullptr, 2, 0, 0);
  // The radius is the rim's plus the sidewall height: 0.2 + 0.2 * 0.5 = 0.3.
  EXPECT_FLOAT_EQ(axle.Radius, 0.3f);
  EXPECT_EQ(axle.ProfilePointCount, 16);
  EXPECT_EQ(axle.ProfileEdgeCount, 12);
  // The bound is the distance from the wheel's centre to the tread's outer corner, in 16.16 fixed
  // point: half width 0.1 and radius 0.3 give 0.31623, stored as 20724.
  EXPECT_EQ(axle.BoundRadius, (int)std::lround(std::sqrt(0.1 * 0.1 + 0.3 * 0.3) * 65536));
  for (int i = 0; i < axle.ProfilePointCount; ++i) {
    const float* n = axle.ProfilePoints[i].Normal;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1], 1.0f, 1e-5f) << i;
  }
  // Sidewall and tread meet smoothly on the car profile.
  EXPECT_EQ(axle.ProfilePoints[8].Normal[0], axle.ProfilePoints[14].Normal[0]);
  // A vertical edge takes its slope and crossing from dx = 0.0001: the inner
  // sidewall edge from point 1 to point 8 lies at x = -hw.
  const TyreProfileEdge& e = axle.ProfileEdges[1];
  ASSERT_EQ(e.A, 1);
  const float za = axle.ProfilePoints[1].Z, zb = axle.ProfilePoints[8].Z;
  const float k = (zb - za) / 0.0001f;
  EXPECT_FLOAT_EQ(e.Slope, k);
  // The crossing is the x at which the edge's line reaches z = 0, found by going back from point 1
  // along the slope.
  EXPECT_FLOAT_EQ(e.AxisCrossing, -0.1f - za / k);

  axle.BuildTyreProfile(0.0f, 0, nullptr, 2, 1, 0);
  EXPECT_FLOAT_EQ(axle.CrownRadius, 0.1f * 1.4142f);
  // The near profile takes its rim face from the rim outline.
  RimPattern rim{};
  rim.PointCount = 5;
  rim.Points[0] = RimOutlinePoint{0.0f, 4.0f, 2, 0};
  rim.Points[1] = RimOutlinePoint{1.0f, 4.0f, 3, 0};
  rim.Points[2] = RimOutlinePoint{0.0f, 2.0f, 1, 1};
  rim.Points[3] = RimOutlinePoint{1.0f, 2.0f, 1, 2};
  rim.Points[4] = RimOutlinePoint{0.5f, 0.0f, 1, 3};
  rim.EdgeCount = 3;
  rim.Edges[0] = RimOutlineEdge{0, 2, 0, 1};
  rim.Edges[1] = RimOutlineEdge{2, 4, 0, 1};
  rim.Edges[2] = RimOutlineEdge{4, 3, 0, 1};
  rim.Colours[1] = 0xFF0000FFu;
  axle.BuildTyreProfile(0.0f, 0, &rim, 1, 0, 0);
  // The five outline points come last, from index 14 on, which makes 19. Outline point 2 is
  // therefore profile point 16, the one checked below. The three outline edges likewise end the
  // list of 14.
  EXPECT_EQ(axle.ProfilePointCount, 19);
  EXPECT_EQ(axle.ProfileEdgeCount, 14);
  EXPECT_EQ(axle.ProfileEdges[11].A, 12);
  EXPECT_FLOAT_EQ(axle.ProfilePoints[16].X, -0.09f);  // point 2 at minus the rim half width
  EXPECT_EQ(axle.ProfilePoints[16].Colour, 0xFF0000FFu);
}

TEST(WheelRecord, ReadResetAndDamage) {
  const std::vector<unsigned char> bytes = Image({0.005f, 1.2f, 0.3f});
  BinaryFile file;
  int reserved = 0, version = 0;
  file.OpenMemory(bytes.data(), (int)bytes.size(), &reserved, &version);
  Wheel w;
  w.ReadPosition(file);
  EXPECT_FLOAT_EQ(w.DefinitionPosition.y, 1.2f);
  EXPECT_EQ(w.SkidIndex, -1);
  EXPECT_FLOAT_EQ(w.Rotation, Pi);
  EXPECT_EQ(w.PeakSlip, 1.0f);
  EXPECT_EQ(w.Pressure, AtmospherePascals);
  w.Force = Vec3{1, 2, 3};
  w.Touching = 1;
  w.TreadHit.SubFactor = 2.0f;
  w.Torque = 5.0f;
  // Force, contact flag and hit factor were set to nonzero values above, so that the zeros below
  // can only come from Reset.
  w.Reset();
  EXPECT_EQ(w.Force.z, 0.0f);
  EXPECT_EQ(w.Touching, 0);
  EXPECT_EQ(w.TreadHit.SubFactor, 0.0f);
  EXPECT_EQ(w.Torque, 5.0f);  // left alone
  w.SpringRate = 1.0f;
  w.BreakSuspension();
  EXPECT_EQ(w.DamageState[DamageSuspension], 3);
  EXPECT_EQ(w.SpringRate, 0.0f);
  w.Deformation[1] = 0.1f;
  w.ClearDamage();
  EXPECT_EQ(w.DamageState[DamageSuspension], 0);
  EXPECT_EQ(w.Deformation[1], 0.0f);
  // Clearing the damage must leave the wheel at the x that was read from the record.
  EXPECT_EQ(w.Position.x, 0.005f);
}

// The rows sit on both sides of each limit. At 30 the tyre counts as worn at index 5 but not at 6,
// at 100 only at 0, and at 0 even a new tyre with index 7 does. A burst tyre is worn whatever its
// index.
TEST(WheelRecord, WornTyresByLimit) {
  const struct {
    uint8_t wear;
    uint8_t burst;
    int limit;
    int worn;
  } rows[] = {{5, 0, 30, 1}, {6, 0, 30, 0}, {0, 0, 100, 1}, {1, 0, 100, 0}, {7, 1, 100, 1}, {7, 0, 0, 1}};
  for (const auto& row : rows) {
    Wheel w;
    // The outer lanes stay at 7, so the middle lane alone must be enough to make the tyre worn.
    w.WearIndex[0] = w.WearIndex[2] = 7;
    w.WearIndex[1] = row.wear;
    w.Burst = row.burst;
    EXPECT_EQ(w.IsTyreWorn(row.limit), row.worn) << (int)row.wear << " " << row.limit;
  }
}

TEST(WheelRecord, NewTyreTemperatureAndHeatSegments) {
  for (int type : {0, 3, 5, 7}) {
    TyreRig rig(type);
    // A new tyre starts 20 degrees below its compound's optimum, but never under 20 C. Compound 3
    // with an optimum of 115 starts at 95 C, which is 368.15 K.
    const float expected = std::max(293.15f, TyreCompounds[type].Optimum - 20.0f + 273.15f);
    EXPECT_NEAR(rig.MeanTreadTemperature(7), expected, 1e-3f) << type;
    EXPECT_NEAR(rig.wheel.BrakeHeat / DiscCapacity(rig.axle), expected, 1e-3f);
    EXPECT_EQ(rig.wheel.WearIndex[1], 7);
    EXPECT_EQ(rig.wheel.TempIndex[7], TemperatureIndex(expected));
  }
  TyreRig rig;
  // This is a copy, not a reference, because gathering changes the segments. Segment 4 can stand
  // for any other since a fresh tyre has them all alike, which is also why the sum in segment 0 is
  // 16 times its heat. Spreading must then give each segment its old share back.
  const TyreSegment before = rig.wheel.Segments[4];
  rig.wheel.GatherHeat();
  EXPECT_FLOAT_EQ(rig.wheel.Segments[0].TreadHeat[1], before.TreadHeat[1] * 16.0f);
  rig.wheel.SpreadHeat();
  for (const TyreSegment& s : rig.wheel.Segments) {
    EXPECT_FLOAT_EQ(s.TreadHeat[2], before.TreadHeat[2]);
    EXPECT_FLOAT_EQ(s.SidewallHeat[0], before.SidewallHeat[0]);
  }
}
