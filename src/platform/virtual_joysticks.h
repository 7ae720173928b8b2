// Virtual controllers for tests and tools: made by SDL, found by
// PlatformOpenJoysticks like attached ones.
#pragma once

// Attaches a controller of the given kind (2 wheel, 3 flight stick, 4 pad,
// else unknown); gives its handle (0 or more) or -1.
int PlatformAttachVirtualJoystick(const char* name, int type, int axes, int buttons, int hats);
void PlatformDetachVirtualJoystick(int handle);
// Each change is seen after the next PlatformUpdateJoysticks.
void PlatformSetVirtualAxis(int handle, int axis, int value);  // -32768..32767
void PlatformSetVirtualButton(int handle, int button, int down);
void PlatformSetVirtualHat(int handle, int hat, int direction);  // hundredths of a degree, -1 centred
