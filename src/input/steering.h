// The local controls' five conversions into 16-bit car inputs: steer
// (0x8000 straight ahead, lower to the left) from a wheel or joystick, the
// mouse or the keyboard in two modes, and throttle, brake, clutch and
// handbrake (0..65535) from axes or ramped keys.
#pragma once

struct LocalControls;

int ComputeSteer(LocalControls* c);
// dt: the frame time in seconds.
int ComputeThrottle(LocalControls* c, float dt);
int ComputeBrake(LocalControls* c, float dt);
int ComputeClutch(LocalControls* c, float dt);
int ComputeHandbrake(LocalControls* c, float dt);
