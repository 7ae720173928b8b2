// Heat capacities (J/K) of the bodies of a tyre and its brake, from the
// density 910 and specific heat 2000 of rubber, the specific heat 1005 of air
// and 2700 x 1000 for the disc.
#pragma once
#include "physics/axle.h"
#include "physics/wheel.h"

inline constexpr float RubberHeatPerCubicMetre = 910.0f * 2000.0f;
inline constexpr float AirSpecificHeat = 1005.0f;
inline constexpr float DiscHeatFactor = 1000.0f * 2700.0f;

inline float TreadCapacity(float depth, const Axle& axle) { return depth * axle.LaneArea * RubberHeatPerCubicMetre; }
inline float SurfaceCapacity(const Axle& axle) { return 0.001f * axle.Radius * axle.LaneArea * RubberHeatPerCubicMetre; }
inline float SidewallCapacity(const Axle& axle) {
  return 0.015f * axle.Radius * axle.SidewallArea * RubberHeatPerCubicMetre;
}
inline float AirCapacity(const Wheel& wheel) { return wheel.AirMass * AirSpecificHeat; }
inline float DiscCapacity(const Axle& axle) { return axle.DiscFactor * DiscHeatFactor; }
