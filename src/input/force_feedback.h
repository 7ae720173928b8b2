// Force feedback: one constant force on the steering wheel, set once a frame
// from the car's steering force, falling to zero when no force comes for a
// second. A second device for a force-feedback gear shifter is kept in the
// controls file; no gear mode asks for it yet, so it only ever gets zero.
#pragma once

class Car;

extern int FFSteerDevice;  // position among the force-feedback devices found ("FF Device")
extern int FFShiftDevice;
extern int FFSwitch;       // "Force Feedback": 1 at start
extern int FFShifterAsked; // 1 when the gear mode wants a force-feedback shifter (none does)
extern int FFDevicesFound; // in the last enumeration pass

struct FFDevice {
  int Device = -1;  // platform handle, -1 none
  int Effect = -1;
  int Axes = 0;     // 1 or 2
};
extern FFDevice FFSteer, FFShift;

// Sets up the force-feedback devices on every controller start after the
// first; 0 or the failing result.
unsigned EnumerateControllers();
// Opens the controller `joystick` as a force-feedback device with its
// effect into *out; 1 when made (or when only logged), 0 on a failure the
// caller reports.
int CreateFFDevice(int joystick, FFDevice* out);
void StartFFEffects();
// force -1..1 (beyond is clamped, NaN is 0); the device's result, 0 without a device.
unsigned SetSteerForce(float force);
unsigned SetShiftForce(float x, float y);
// Once a frame while the car is not driven (wheel / js): the force falls to
// 0 a second after the last one was set.
void UpdateFFTimeout();
// The force-feedback part of ReleaseControllers: both effects and devices.
void ReleaseForceFeedback();
void ClearForceFeedbackState();

// The game frame's force, once a frame while the control type is "wheel /
// js". With the car driven: drivingTime (s, the session's) fades the force
// in over 2 s, "FF Strength " scales it, the car's speed smooths it and it
// goes out in "FF Step Num " steps, small changes after more frames. Not
// driven: the time-out takes the force to 0.
void FrameSteerForce(const Car& car, int driven, float drivingTime);
// The same with the car's values given: steering force, force scale, speed (m/s).
void FrameSteerForceOf(float steeringForce, float forceScale, float speed, float drivingTime);
// Forgets the frame filter (a new session).
void ResetFrameSteerForce();
