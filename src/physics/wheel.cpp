/*
 * Sets up and resets a wheel's state, converts its tyre between one segment and sixteen, and
 * records damage. Heat is stored as energy, so each temperature is multiplied by the capacity of
 * its layer, and the display indexes are derived separately.
 */
#include "physics/wheel.h"

#include <algorithm>
#include <cmath>

#include "frame/binary_file.h"
#include "physics/axle.h"
#include "physics/tyre_capacities.h"
#include "physics/tyre_tables.h"

static int RoundToNearest(float x) { return (int)std::floor(x + 0.5f); }

uint8_t TemperatureIndex(float kelvin) {
  // 110 C gives 90 * 63 / 180 = 31.5, rounded to 32. Below 20 C the value wraps: 17 C gives -1.05,
  // rounds to -1 and is kept as 255.
  return (uint8_t)(RoundToNearest((kelvin - Kelvin20) * 63.0f / (Kelvin200 - Kelvin20)) & 0xFF);
}

Wheel::Wheel() {
  DefinitionPosition = Vec3{};
  Mesh = nullptr;
  Reset();
  ClearDamage();
}

void Wheel::ReadPosition(BinaryFile& file) {
  DefinitionPosition.x = file.ReadFloat();
  DefinitionPosition.y = file.ReadFloat();
  DefinitionPosition.z = file.ReadFloat();
}

void Wheel::Reset() {
  PeakSlip = 1.0f;
  PeakSlipLateral = 1.0f;
  Pressure = AtmospherePascals;
  for (float& d : LaneDeflection) d = 0.0f;
  for (uint8_t& i : TempIndex) i = 0;
  for (uint8_t& i : WearIndex) i = 0;
  DirtIndex = 0;
  GripLimit = 0.0f;
  TouchedObject = 0;
  ObjectTimer = 0;
  ObjectValue = 0;
  SkidIndex = -1;
  SurfaceKind = 0;
  Steer = 0.0f;
  Rotation = Pi;
  AngularVelocity = 0.0f;
  RotationStep = 0.0f;
  Compression = 0.0f;
  CompressionSpeed = 0.0f;
  // Assigns only the base part, so geometry, damage and segment heat survive a reset.
  static_cast<TyreContactState&>(*this) = TyreContactState{};
}

void Wheel::ResetTemperatures(const Axle& axle, int singleSegment) {
  const float t = std::max(Kelvin20, CompoundOfType(axle.TyreType).Optimum - 20.0f + KelvinOffset);
  const float depth = 0.03f * axle.Radius;
  // In single-segment mode the other fifteen stay untouched until SpreadHeat copies the first over
  // them.
  const int n = singleSegment ? 1 : TyreSegmentCount;
  for (int i = 0; i < n; ++i) {
    TyreSegment& s = Segments[i];
    for (int l = 0; l < 3; ++l) {
      s.Depth[l] = depth;
      s.TreadHeat[l] = TreadCapacity(depth, axle) * t;
      s.SurfaceHeat[l] = SurfaceCapacity(axle) * t;
    }
    s.SidewallHeat[0] = s.SidewallHeat[1] = SidewallCapacity(axle) * t;
    s.Dirt = 0.0f;
  }
  BrakeHeat = DiscCapacity(axle) * t;
  AirHeat = AirCapacity(*this) * t;
  const uint8_t index = TemperatureIndex(t);
  for (uint8_t& i : TempIndex) i = index;
  for (uint8_t& i : WearIndex) i = 7;
  DirtIndex = 0;
}

// Multiplies the first segment's lane and sidewall heats.
static void ScaleFirstSegmentHeat(TyreSegment& s, float factor) {
  for (int l = 0; l < 3; ++l) {
    s.TreadHeat[l] *= factor;
    s.SurfaceHeat[l] *= factor;
  }
  s.SidewallHeat[0] *= factor;
  s.SidewallHeat[1] *= factor;
}

void Wheel::SpreadHeat() {
  // Heat is a total and is divided among the slices; depth and dirt are copied unscaled.
  ScaleFirstSegmentHeat(Segments[0], 1.0f / (float)TyreSegmentCount);
  for (int i = 1; i < TyreSegmentCount; ++i) Segments[i] = Segments[0];
}

// Scales the first segment alone; the heats of the others are not summed.
void Wheel::GatherHeat() { ScaleFirstSegmentHeat(Segments[0], (float)TyreSegmentCount); }

void Wheel::BreakSuspension() {
  DamageState[DamageSuspension] = 3;
  SpringRate = 0.0f;
  BumpDamping = 0.0f;
  ReboundDamping = 0.0f;
}

int Wheel::IsTyreWorn(int limitPercent) const {
  if (Burst) return 1;
  // Index 7 is a new lane. A limit of 40 gives 60 * 0.07 = 4.2, rounded to 4, so one lane at 4 or
  // less counts as worn.
  const int limit = RoundToNearest((float)(100 - limitPercent) * 0.07f);
  for (uint8_t w : WearIndex)
    if ((int)w <= limit) return 1;
  return 0;
}

void Wheel::ClearDamage() {
  for (float& d : Deformation) d = 0.0f;
  for (uint8_t& s : DamageState) s = 0;
  Burst = 0;
  // ReadPosition changes only the definition, so this copy is what brings a newly read position
  // into use.
  Position = DefinitionPosition;
}
