// Values of the tyre model that follow from slowly changing inputs (the tyre
// air, the axle's tyre constants, the step length, the wheel's inertia and
// its steering).
// Each group keeps the inputs it was worked out from and is worked out again
// whenever one of them differs, bit for bit, so a cached value is always the
// one the formula would give for the current inputs.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct TyreStepConstants {
  // Pressure and tread stiffness: from AirHeat, AirMass, SetPressure and
  // Burst of the wheel and the axle's StiffnessFactor and Radius.
  float AirHeat{}, AirMass{}, SetPressure{}, StiffnessFactor{}, Radius{};
  uint8_t Burst{}, PressureValid{};
  float Pressure{};
  float Stiffness{};     // k
  float InvStiffness{};  // 1 / k
  float InvTwoKR{};      // 1 / (2 k r), as 0.5 x (1 / k) / r

  // Dirt rates per unit of lane area: from the axle's LaneArea.
  float LaneArea{};
  uint8_t LaneValid{};
  float WipeRate{};  // 6e-08 / LaneArea
  float ShedRate{};  // 1e-06 / LaneArea
  float PickRate{};  // 4e-06 / LaneArea

  // Spin gain dt / Inertia: from the step and the wheel's Inertia.
  float Dt{}, Inertia{};
  uint8_t SpinValid{};
  float SpinGain{};

  // The steering turn about the kingpin axis: from the wheel's Steer and
  // KingpinAxis.
  float Steer{};
  Vec3 Kingpin{};
  uint8_t SteerValid{};
  Matrix3 SteerTurn{};
};
