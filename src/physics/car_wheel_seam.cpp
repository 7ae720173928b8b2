/*
 * Turns an axle's dimensions and the setup bytes into one wheel's rest geometry, and derives the
 * heat model's areas and the tyre's air. SetUpWheelSuspension stores the pick-up points, travel
 * and toe, then fills the fields its suspension type uses, through SetWheelGeometry or from the
 * arms, before the closing geometry update. Side multiplies the lateral terms, so one formula
 * serves both sides. SetTyreAirMass reads the AirVolume that SetAxleHeatConstants stores, so the
 * axle step comes first.
 */
#include "physics/car_wheel_seam.h"

#include <algorithm>
#include <cmath>

#include "physics/axle.h"
#include "physics/tyre_capacities.h"
#include "physics/wheel.h"

namespace CarSeam {

// A setup angle byte in radians: (byte - offset) x range / offset.
static float SetupAngle(int byte, int offset, float range) {
  // The offset byte means zero and byte 0 means -range: with offset 45, byte 54 gives 9 / 45, a
  // fifth of the range.
  return (float)(byte - offset) * range / (float)offset;
}

void SetWheelGeometry(Wheel& wheel, const Axle& axle, int camberByte, float wheelbaseExtra) {
  const float s = wheel.Side, o = axle.HubOffset, r = axle.Radius;
  const float c = SetupAngle(camberByte, 45, PiOver40);
  const float k = std::cos(c) * o;
  // With Side at 1 or -1, x plus ContactOffset.x comes to half the track on that side, so camber
  // tilts the wheel without moving its contact point sideways.
  const float x = (axle.Track * 0.5f - k + std::sin(c) * r) * s;
  wheel.DefinitionPosition.x = x;
  wheel.Position.x = x;
  wheel.RestTrackX = k * s + x;
  const float cs = c * s;
  wheel.SpinAxis = Vec3{std::cos(cs), 0.0f, -std::sin(cs)};
  wheel.ContactOffset = Vec3{std::cos(cs) * s * o - std::sin(cs) * r, wheel.AxleIndex == 1 ? wheelbaseExtra : 0.0f,
                             -std::sin(cs) * s * o - std::cos(cs) * r};
  const float g = axle.Caster, b = -axle.KingpinInclination * s;
  wheel.KingpinAxis = Vec3{std::sin(b), -std::sin(g) * std::cos(b), std::cos(g) * std::cos(b)};
}

void SetUpWheelSuspension(Wheel& wheel, const Axle& axle, int toeByte, int camberByte, float wheelbaseExtra) {
  const float s = wheel.Side;
  wheel.SuspensionType = axle.SuspensionType;
  for (int i = 0; i < 3; ++i) {
    const FixedVec& m = axle.MountPoints[i];
    wheel.PickupPoints[i] = Vec3{(float)m.x * FixedToFloat * s, (float)m.y * FixedToFloat, (float)m.z * FixedToFloat};
  }
  wheel.MaxTravel = std::max(0.0f, axle.Travel - wheel.BaseHeight);
  wheel.Toe = SetupAngle(toeByte, 9, PiOver200);
  const Vec3& p1 = wheel.PickupPoints[0];
  const Vec3& p2 = wheel.PickupPoints[1];
  const Vec3& p3 = wheel.PickupPoints[2];
  switch (wheel.SuspensionType) {
    case 0:
    case 1:
    case 5:
      SetWheelGeometry(wheel, axle, camberByte, wheelbaseExtra);
      wheel.TravelDirection = Vec3{0.0f, 0.0f, 1.0f};
      break;
    case 2:
      SetWheelGeometry(wheel, axle, camberByte, wheelbaseExtra);
      // Reads the axis SetWheelGeometry has just set, so the call must stay first.
      wheel.TravelDirection = wheel.KingpinAxis;
      break;
    case 3:
    case 4: {
      const float a = (PiOver2 + SetupAngle(camberByte, 45, PiOver40) + axle.StaticCamber) * s;
      wheel.CamberDirection[0] = std::cos(a);
      wheel.CamberDirection[1] = std::sin(a);
      const Vec3& top = wheel.SuspensionType == 3 ? p3 : p1;
      wheel.ArmVector = Vec3{top.x - p2.x, 0.0f, top.z - p2.z};
      wheel.ArmAngle = std::atan((wheel.BaseHeight - axle.StrutLength - p2.z) / axle.LowerArmLength);
      // Type 4 takes the mean of the lower and upper arm ends, then adds the hub offset.
      wheel.RestTrackX = wheel.SuspensionType == 3
                             ? (axle.HubOffset + axle.LowerArmLength) * s + p2.x
                             : axle.HubOffset * s + ((axle.LowerArmLength + axle.UpperArmLength) * s + p2.x + p1.x) * 0.5f;
      break;
    }
    default:
      break;
  }
  wheel.UpdateSuspensionGeometry(axle);
}

void SetAxleHeatConstants(Axle& axle, int remoteCar) {
  const float n = remoteCar ? 1.0f : (float)TyreSegmentCount;
  axle.DiscFactor = axle.Radius * 0.02f * axle.RimWidth * axle.RimRadius * TwoPi;
  axle.AirVolume = (axle.Radius * axle.Radius - axle.RimRadius * axle.RimRadius) * Pi * axle.TreadWidth;
  axle.LaneArea = axle.TreadWidth / 3.0f * TwoPi * axle.Radius / n;
  axle.SidewallArea = TwoPi * axle.Radius / n * (axle.Radius - axle.RimRadius);
}

void SetTyreAirMass(Wheel& wheel, const Axle& axle) {
  // Read before the overwrite, since the heat scales by new over old mass: going from 0.02 to 0.03
  // multiplies it by 1.5.
  const float oldMass = wheel.AirMass;
  wheel.AirMass = (AtmospherePascals + wheel.SetPressure) / AtmospherePascals * axle.AirVolume * 1.205f;
  if (oldMass > 0.0f)
    wheel.AirHeat *= wheel.AirMass / oldMass;
  else
    wheel.AirHeat = AirCapacity(wheel) * Kelvin20;
}

}  // namespace CarSeam
