// A test-support driver that follows the track path: it steers at a point
// 12 m ahead on the current world's path, holds a speed for the bend ahead,
// stands on the brake until the green light and, as a speeder, runs
// through the pit lane on its first lap.
#pragma once

#include <cstdint>

class Car;
class PitLaneZone;
class World;
struct AIDriver;
struct Race;

struct PathScript {
  float StraightSpeed{20.0f};   // m/s
  float BendSpeed{13.0f};
  int Speeder{};                // drives through the pit lane on its first lap
  float SpeedingSpeed{25.0f};   // m/s in the pit lane
  const PitLaneZone* Zone{};    // the pit lane, null when none
};

// The inputs (0..1, steer -1..1 as CarDrive::SetInputs takes it) that keep
// the car on the path at the step; full brake until the green light.
void AimAlongPath(const Car* car, const PathScript& script, uint32_t step, float* throttle, float* brake, float* steer);
// The world's first pit-lane zone, null when none.
const PitLaneZone* FindPitZone(const World& world);
// Makes every local computer driver of the race follow the path with the
// slot's script (scripts[slot], kept by the caller).
void DriveAlongPath(Race& race, PathScript* scripts);
