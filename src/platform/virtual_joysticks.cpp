/*
 * Keeps up to sixteen virtual joysticks in the table Made, where the slot number is the handle
 * given to the caller. Attaching starts SDL's joystick subsystem on first use, makes the device
 * and holds it open; the setters reach it through Of and do nothing for a handle that is out of
 * range or free. Detaching removes the device, closes it and frees the slot for reuse.
 */
#include "platform/virtual_joysticks.h"

#include <SDL.h>

#include <cstring>

namespace {

enum { VIRTUAL_LIMIT = 16 };
struct Virtual {
  int DeviceId;  // SDL's device index when made, -1 when free
  // Null marks a free slot, so the zero-filled table starts out empty; the code goes by this field
  // and not by DeviceId.
  SDL_Joystick* Joystick;
};
Virtual Made[VIRTUAL_LIMIT] = {};
int Ready = 0;

SDL_Joystick* Of(int handle) {
  if (handle < 0 || handle >= VIRTUAL_LIMIT) return nullptr;
  return Made[handle].Joystick;
}

}  // namespace

int PlatformAttachVirtualJoystick(const char* name, int type, int axes, int buttons, int hats) {
  if (!Ready) {
    // Lets joystick events through while the program's window lacks the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    Ready = 1;
  }
  int handle = 0;
  while (handle < VIRTUAL_LIMIT && Made[handle].Joystick) ++handle;
  if (handle == VIRTUAL_LIMIT) return -1;
  SDL_VirtualJoystickDesc desc;
  memset(&desc, 0, sizeof desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = type == 2   ? SDL_JOYSTICK_TYPE_WHEEL
              : type == 3 ? SDL_JOYSTICK_TYPE_FLIGHT_STICK
              : type == 4 ? SDL_JOYSTICK_TYPE_GAMECONTROLLER
                          : SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = (Uint16)axes;
  desc.nbuttons = (Uint16)buttons;
  desc.nhats = (Uint16)hats;
  desc.name = name;
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) return -1;
  // Held open so that its state can be set; the program opens it a second time.
  SDL_Joystick* j = SDL_JoystickOpen(device);
  if (!j) {
    // Without an open joystick there is no handle to detach it by later, so the device is removed
    // at once.
    SDL_JoystickDetachVirtual(device);
    return -1;
  }
  Made[handle] = {device, j};
  return handle;
}

void PlatformDetachVirtualJoystick(int handle) {
  SDL_Joystick* j = Of(handle);
  if (!j) return;
  // The instance id stays the same for the life of the device, and it must be read before the
  // joystick is closed.
  const SDL_JoystickID id = SDL_JoystickInstanceID(j);
  // The device index of the instance now (earlier detaches renumber the devices).
  for (int d = 0, n = SDL_NumJoysticks(); d < n; ++d)
    if (SDL_JoystickGetDeviceInstanceID(d) == id) {
      SDL_JoystickDetachVirtual(d);
      break;
    }
  SDL_JoystickClose(j);
  Made[handle] = {-1, nullptr};
}

void PlatformSetVirtualAxis(int handle, int axis, int value) {
  if (SDL_Joystick* j = Of(handle)) SDL_JoystickSetVirtualAxis(j, axis, (Sint16)value);
}

void PlatformSetVirtualButton(int handle, int button, int down) {
  if (SDL_Joystick* j = Of(handle)) SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0);
}

void PlatformSetVirtualHat(int handle, int hat, int direction) {
  // Angles run clockwise from up in steps of 4500; a value that is not one of the eight, such as
  // -1 or 1000, leaves the hat centred.
  Uint8 v = SDL_HAT_CENTERED;
  switch (direction) {
    case 0: v = SDL_HAT_UP; break;
    case 4500: v = SDL_HAT_RIGHTUP; break;
    case 9000: v = SDL_HAT_RIGHT; break;
    case 13500: v = SDL_HAT_RIGHTDOWN; break;
    case 18000: v = SDL_HAT_DOWN; break;
    case 22500: v = SDL_HAT_LEFTDOWN; break;
    case 27000: v = SDL_HAT_LEFT; break;
    case 31500: v = SDL_HAT_LEFTUP; break;
  }
  if (SDL_Joystick* j = Of(handle)) SDL_JoystickSetVirtualHat(j, hat, v);
}
