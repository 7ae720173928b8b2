// A car that changes hands between this computer and received states: the
// tyres' heat is kept in sixteen segments while the car is driven here and
// in one while it follows received states.
#include "physics/car.h"
#include "world/world.h"

namespace {

void ScaleTyreAreas(Axle* axles, float factor) {
  for (int i = 0; i < 2; ++i) {
    axles[i].LaneArea *= factor;
    axles[i].SidewallArea *= factor;
  }
}

}  // namespace

void Car::EnterTrack() {
  if (!RemoteCar) return;
  RemoteCar = 0;
  Wake = 1;
  RemoteByte = 0;
  ScaleTyreAreas(Axles, 1.0f / 16.0f);
  for (int i = 0; i < WheelCount; ++i) Wheels[i].SpreadHeat();
  if (Placed) {
    PitJob = 1;
    PitState = 4;
  }
  if (HasPitLimiter()) PitLimiter = WorldSpeedLimit();
  TractionOff = StartsWithTractionOff();
  RemotePitStop = 0;
}

void Car::LeaveTrack() {
  if (RemoteCar) return;
  RemoteCar = 1;
  ScaleTyreAreas(Axles, 16.0f);
  for (int i = 0; i < WheelCount; ++i) Wheels[i].GatherHeat();
  PitJob = 0;
  PitState = 4;
  PitLimiter = 0;
  TractionOff = StartsWithTractionOff();
  RemotePitStop = 1;
}
