// The twelve vehicle types: limits and switches that the car code applies
// whatever the individual car, indexed by a car's TypeIndex (0..11).
#pragma once
#include <cstdint>

enum { VehicleTypeCount = 12 };

struct VehicleType {
  const char* Name;
  float HubMassFactor;     // hub mass of each wheel / engine mass
  int32_t DriveLayout;     // 4 keeps the car's own, else replaces it (1 rear drive)
  uint8_t FixedRear;       // rear toe 0, camber 0, locked differential
  uint8_t FrontBrakes;     // 0 forces the brake balance to 0
  uint8_t MinGears;        // gearbox positions counting reverse and neutral
  uint8_t MaxGears;
  uint8_t EngineSound;     // switch of the car sound
  uint8_t BikeGearbox;     // gives GearboxType 1
  uint8_t MinCylinders;
  uint8_t MaxCylinders;
  float MinDisplacement;   // cc
  float MaxDisplacement;
  float SpeedFactor;       // reference engine speed factor
  float FrictionFactor;    // quadratic friction per cc and cc per cylinder
  float InertiaFactor;     // crank inertia per cc
  float TorqueFactor;      // peak torque per cc, N m
  float TurboFactor;       // turbo inertia per turbo drive
  float RefuelRate;        // litres per second in a pit stop
  float TankFactor;        // fuel tank size relative to the engine block
  float IdleSpeed;         // rad/s, 0 none
};

extern const VehicleType VehicleTypes[VehicleTypeCount];

// The row of a type index; callers have refused indices outside 0..11.
inline const VehicleType& VehicleTypeOf(int index) {
  return VehicleTypes[(unsigned)index < (unsigned)VehicleTypeCount ? index : 0];
}
