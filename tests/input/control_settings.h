// The controls' configuration settings at their defaults, and the controls
// state a fresh start has (no controller, no file), for the tests.
#pragma once

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "input/control_assignments.h"
#include "input/controllers.h"

inline void DefaultControlSettings() {
  Config::ControlType = 0;
  Config::SteerKB = 0;
  Config::ThrBrkRate = 4;
  Config::KBSteerRate = 0.4f;
  Config::KBReturnRate = 0.2f;
  Config::KBFastMul = 2;
  Config::KBSlowMul = 0.5f;
  Config::KBLimitMul = 0.8f;
  Config::CombinedNonLinear = 0;
  Config::TurnCompensation = 1;
  Config::MouseNonLinear = 0.8f;
  Config::SteerSmooth = 0;
  Config::SpeedSteerReductionWM = 0;
  Config::HalfReduceSpeedWM = 50;
  Config::SpeedSteerReductionKB = 1;
  Config::HalfReduceSpeedKB = 50;
  Config::Debounce = 40;
  FrameStep = 10;
  DisplayWidth = 1024;
  DisplayHeight = 768;
  SetDefaultControls();
  ResetAxisCalibration();
  CalibrationLock = 0;
  WheelTurn = 270;
  ThrottleBrakeMode = PEDALS_COMBINED;
  ClutchKind = HandbrakeKind = KIND_BUTTON;
}
