// The local player's controls, read once a frame into the 18 car inputs:
// steer and pedals (steering.h), the buttons, the field of view and the code
// that tells which way the driver looks. The session owns one LocalControls
// record (zero at its start) and sets its facts before each read.
#pragma once
#include "physics/car.h"

struct LocalControls {
  // Facts of the session, set before each read.
  Car* LocalCar;           // null while the player spectates: rest values
  Car* ViewedCar;
  int BackdropPushed;      // the game's backdrop is still under the menus': rest values
  int ChildScreenOpen;     // a child screen covers the game
  int ControlsActive;      // no child screen and Shift not held: keys count
  int MayDrive;            // 0 in a lesson or online before the start
  int Online;              // online and not a multiplayer replay: horn and flash are sent
  int HornType;            // 0..4
  int CursorHidden;
  int ViewMode;
  float LookYaw, LookYawTarget;  // radians, positive to the left
  float CustomViewRotate;        // view 4's rotate value (its straight-ahead target is minus this)
  int TrackerRunning, TrackerStale;
  float TrackerYaw;              // the head tracker's yaw, -16383..16383
  // The controls of this frame, and the one-shot requests of the keys.
  CarInputs Controls;
  CarInputs PendingControls;
  // Kept from frame to frame.
  float KeyboardSteerAngle;  // radians of road-wheel angle, positive to the left
  float SmoothedSteer;
  float ThrottleLevel, BrakeLevel, ClutchLevel, HandbrakeLevel;  // 0..1
  int ShiftTimers[2];        // ms, shift up and down
  int EdgeLatches[4];        // reset, pit limiter, traction control, ignition
  int HornLast, HornChanged, FlashLast, FlashChanged;
  float FovRate;             // degrees x 1000 / 0.06 per second, -500..500
  char Notice[64];           // the field of view's notice, shown for NoticeTime ms
  int NoticeTime;
};

// k v^3 + (1 - k) v: the response curve of mouse steering, wheel-turn
// compensation and mouse look.
inline float ApplyResponseCurve(float v, float k) { return k * v * v * v + (1.0f - k) * v; }

// Clears the record for a new session (facts, values and state).
void ResetLocalControls(LocalControls* c);
// The whole read of one frame into c->Controls.
void ReadLocalControls(LocalControls* c);
// 0..7: bit 2 the head is turned more than pi/4 from ahead, bit 1 to the
// right, bit 0 more than 3 pi/4.
int ComputeHeadLook(const LocalControls* c);
// The car's gear index from the H-shifter controls: 255 without a shifter.
int ComputeHShifterGear(const LocalControls* c);
// Whether a car's skin may be rebuilt now: always offline, in a multiplayer
// replay or while an action is pending; else only while no local car moves
// faster than 2 m/s or holds its throttle above 8192.
int CanLoadSkinsNow(int online, int multiplayerReplay, int actionPending, Car* const* localCars, int count);
