// Game controllers through SDL2's joystick API: at most 8, in a fixed order
// (name, GUID, then device path) so that indices stay put whatever order the
// system reports them in.
#pragma once

enum { JOYSTICK_LIMIT = 8, JOYSTICK_AXES = 8, JOYSTICK_BUTTONS = 32, JOYSTICK_HATS = 4 };

// Results of the calls below, numbered as the input-layer results they stand for.
enum : unsigned {
  JOY_OK = 0,
  JOY_GENERIC = 0x80004005u,   // the layer failed
  JOY_UNPLUGGED = 0x80040209u  // the controller has gone
};

struct JoystickInfo {
  char Name[64];  // product name, terminated
  int Type;       // 0 other, 2 wheel, 3 flight stick or throttle, 4 game controller or pad
  int Pedals;     // 1
  int AxisSlots;  // axis slots present: 0..8 (a controller with 7 axes also has slot 7)
  int Hats;       // 0..4
};

struct JoystickState {
  int Axes[JOYSTICK_AXES];                  // -1000..1000 (0 for a slot without an axis)
  unsigned char Buttons[JOYSTICK_BUTTONS];  // 0x80 while held
  int Hats[JOYSTICK_HATS];                  // hundredths of a degree clockwise from up, -1 centred
};

// Closes any open controllers, then opens every attached one (up to 8) and
// describes each in info. With removeDeadzones the driver's dead zones are
// left out. Gives JOY_OK or JOY_GENERIC; *count is the number opened.
unsigned PlatformOpenJoysticks(int removeDeadzones, JoystickInfo* info, int* count);
void PlatformCloseJoysticks();
// The state of controller i (in the order of PlatformOpenJoysticks): JOY_OK,
// JOY_UNPLUGGED once it has been detached, JOY_GENERIC for a bad index.
// Call PlatformUpdateJoysticks first, once for all.
unsigned PlatformReadJoystick(int i, JoystickState* state);
void PlatformUpdateJoysticks();
// The layer's last failure text, for the log.
const char* PlatformJoystickError();
