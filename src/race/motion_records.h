// The records that tell the world outside how a car moves: the state record
// of a slot's car for the other computers, and the 64-byte motion record for
// a motion platform.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct RacePlayer;
class Car;

// The slot car's state record stamped with the network time and the slot's
// player id; 0 (and nothing written) when the slot has no car.
int BuildPosPacket(const RacePlayer& slot, uint8_t* record68);

enum { MovaraPackSize = 64 };

// The smoothed acceleration of the viewed car (m/s^2), stepped once a race step.
struct MotionSmoother {
  Vec3 LastVelocity{}, Acceleration{};
  int Started{};
  void Step(const Vec3& velocity, float dt);
};

// time in ms, angular velocity in the car's frame, heading, pitch, roll, the
// smoothed acceleration, velocity and position (16.16).
void FillMovaraPack(const Car& car, uint32_t raceStep, const Vec3& acceleration, uint8_t* out64);
