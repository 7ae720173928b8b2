// The world's fixed step: the wind drifting around its mean, and the start
// lights counting down to green.
#include <cmath>
#include <cstring>

#include "frame/globals.h"
#include "physics/car.h"
#include "race/race.h"
#include "world/placed_object.h"
#include "world/world.h"

// Each Step draws random changes for the rates of wind speed and direction, holds both near their
// means, and moves the start lights on by a clock that grows by 10 a step. InitWind has to run
// first: it sets the countdown and, offline, the mean wind. Speed and direction draw from one
// shared generator, so the order of the draws decides the weather. When the countdown ends,
// StartLightsGreen starts the timing of the cars.
uint16_t WorldRandom = 0;

int WorldRandomDraw() {
  // The cast keeps the low 16 bits; with factor 5 and increment 1 all 65536 values come once
  // before repeating: 0, 1, 6, 31.
  WorldRandom = (uint16_t)(5 * WorldRandom + 1);
  return WorldRandom;
}

void PickWind(int windSetting, float* speed, float* direction) {
  float s = 8.0f * (float)WorldRandomDraw() / 65536.0f;
  if (windSetting == 2) s += 8.0f;
  else if (s < 1.0f) s = 1.0f;
  *speed = s;
  *direction = (float)((WorldRandomDraw() - 32767) * M_PI / 32768.0);
}

void World::UpdateWindVector() {
  // The added pi turns the vector round: direction 0 gives (0, -WindSpeed, 0).
  Wind[0] = -WindSpeed * std::sin(WindDir + (float)M_PI);
  Wind[1] = WindSpeed * std::cos(WindDir + (float)M_PI);
  Wind[2] = 0.0f;
}

void World::SetWind(float speed, float direction) {
  // The negated test also catches NaN, which fails every ordered comparison.
  if (!(speed >= 0.0f) || !std::isfinite(speed)) speed = 0.0f;
  if (!std::isfinite(direction)) direction = 0.0f;
  WindMeanSpeed = WindSpeed = speed;
  WindMeanDir = WindDir = direction;
  WindSpeedRate = WindDirRate = 0.0f;
  WindSpeedRoot = std::sqrt(speed);
  UpdateWindVector();
}

void World::SetLamp(int lamp, int on) {
  if (lamp < 0 || lamp > 3) return;
  StartLamp& l = Lamps[lamp];
  l.Lit = (uint8_t)(on != 0);
  for (Colour4* word : l.Words)
    if (word) *word = on ? l.On : l.Off;
}

void World::ResetStartLights() {
  for (int i = 0; i < 4; ++i) SetLamp(i, 0);
  RefreshLampObjects();
}

void World::RefreshLampObjects() {
  // The second and third reds look like the first.
  Lamps[1].Off = Lamps[2].Off = Lamps[0].Off;
  Lamps[1].On = Lamps[2].On = Lamps[0].On;
  if (DedicatedMode) return;
  for (int i = 0; i < LampCarrierCount; ++i)
    if (LampCarriers[i]) LampCarriers[i]->ReleaseShape();
}

void World::ClearLampSlots() {
  for (StartLamp& l : Lamps)
    for (Colour4*& word : l.Words) word = nullptr;
  LampModel = -1;
  LampCarrierCount = 0;
  memset(LampCarriers, 0, sizeof LampCarriers);
}

void World::StartLightsGreen() {
  // State 4 matches neither branch in Step, so the lights stay green.
  LightState = 4;
  NextLampTime = 0;
  ResetStartLights();
  SetLamp(3, 1);
  if (!HasGameSession || !HasGameSession() || !CurrentRace) return;
  if (IsRaceSession()) RaceRunning = 1;
  for (int i = 0; i < CurrentRace->SlotCount && i < Race::MaxSlots; ++i)
    if (Car* car = CarInSlot(*CurrentRace, i)) car->StartRaceTiming();
}

void World::InitWind(int raceLength, int startDelay, int windSetting, int online) {
  LightClock = 0;
  LightRaceLength = raceLength;
  for (int i = 0; i < 4; ++i) Lamps[i].On = LampOn[i];
  if (raceLength != 0) {
    LightState = 0;
    // A delay under 3 s would set the first lamp before the clock starts:
    // it lights at once.
    const int delay = startDelay * 1000 - 3000;
    // A startDelay of 5 gives 2000: reds at 2000, 3000 and 4000, green at 5000.
    NextLampTime = delay > 0 ? (uint32_t)delay : 0;
    ResetStartLights();
  } else {
    StartLightsGreen();
  }
  if (!online && windSetting != 0) {
    float speed, direction;
    PickWind(windSetting, &speed, &direction);
    SetWind(speed, direction);
  } else if (!online) {
    WindMeanDir = WindDir = WindDirRate = WindMeanSpeed = WindSpeedRoot = WindSpeed = WindSpeedRate = 0.0f;
  }
  UpdateWindVector();
}

void World::Step() {
  // The draw becomes a factor from -1 to just under 1; a mean of 8 changes the rate by at most 2 a
  // step and keeps the speed within 4 and 12.
  WindSpeedRate += ((float)WorldRandomDraw() / 32768.0f - 1.0f) * WindMeanSpeed * 0.25f;
  WindSpeed += WindSpeedRate * 0.01f;
  if (WindSpeed < 0.5f * WindMeanSpeed) {
    WindSpeed = 0.5f * WindMeanSpeed;
    WindSpeedRate = 0.0f;
  } else if (WindSpeed > 1.5f * WindMeanSpeed) {
    WindSpeed = 1.5f * WindMeanSpeed;
    WindSpeedRate = 0.0f;
  }
  WindDirRate += ((float)WorldRandomDraw() / 32768.0f - 1.0f) * 0.1f;
  WindDir += WindDirRate * 0.01f;
  const float quarter = (float)M_PI / 4.0f;
  if (WindDir < WindMeanDir - quarter) {
    // Without clearing the rate, the wind would stay pinned here until later draws had used it up.
    WindDir = WindMeanDir - quarter;
    WindDirRate = 0.0f;
  } else if (WindDir > WindMeanDir + quarter) {
    WindDir = WindMeanDir + quarter;
    WindDirRate = 0.0f;
  }
  UpdateWindVector();
  if (LightRaceLength != 0) {
    if (LightState >= 0 && LightState <= 2 && LightClock >= NextLampTime) {
      SetLamp(LightState, 1);
      RefreshLampObjects();
      ++LightState;
      NextLampTime += 1000;
    } else if (LightState == 3 && LightClock >= NextLampTime) {
      StartLightsGreen();
    }
  }
  LightClock += 10;
}
