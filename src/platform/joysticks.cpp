/*
 * Opens controllers through SDL in a repeatable order and reads their state in the input layer's
 * units. Opening fills the Joysticks table, and a controller's index there is the one used for
 * info, for reading and for the force-feedback code. Call PlatformUpdateJoysticks before a round
 * of reads, since reading only returns what SDL last collected. Opening again closes everything
 * first, so indices and joystick pointers from before are no longer valid.
 */
#include "platform/joysticks.h"

#include "platform/joystick_objects.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Opened {
  SDL_Joystick* Joystick;
  // Already limited to the sizes of JoystickState's arrays, so the read loops need no further
  // check.
  int Axes, Hats;
};

Opened Joysticks[JOYSTICK_LIMIT];
int JoystickCount = 0;
int SubsystemUp = 0;

// A name containing "wheel" in any case wins over SDL's type, so a wheel that SDL reports as
// unknown or as a game controller still gives 2.
int TypeOf(SDL_JoystickType type, const char* name) {
  std::string lower(name);
  // tolower needs a non-negative value; a plain char may be negative for bytes above 127.
  for (char& c : lower) c = (char)tolower((unsigned char)c);
  if (lower.find("wheel") != std::string::npos) return 2;
  switch (type) {
    case SDL_JOYSTICK_TYPE_WHEEL: return 2;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_THROTTLE: return 3;
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
    case SDL_JOYSTICK_TYPE_ARCADE_STICK:
    case SDL_JOYSTICK_TYPE_DANCE_PAD:
    case SDL_JOYSTICK_TYPE_GUITAR:
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
    case SDL_JOYSTICK_TYPE_ARCADE_PAD: return 4;
    default: return 0;
  }
}

struct Candidate {
  int DeviceIndex;
  std::string Name, Guid, Path;
};

}  // namespace

// Can be called repeatedly: the count and the flag are cleared, so nothing is closed twice.
void PlatformCloseJoysticks() {
  for (int i = 0; i < JoystickCount; ++i)
    if (Joysticks[i].Joystick) SDL_JoystickClose(Joysticks[i].Joystick);
  JoystickCount = 0;
  if (SubsystemUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  SubsystemUp = 0;
}

unsigned PlatformOpenJoysticks(int removeDeadzones, JoystickInfo* info, int* count) {
  PlatformCloseJoysticks();
  *count = 0;
  // The hint must be in place before the devices are opened. "0" turns off SDL's dead zones on
  // Linux.
  SDL_SetHint(SDL_HINT_LINUX_JOYSTICK_DEADZONES, removeDeadzones ? "0" : "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return JOY_GENERIC;
  SubsystemUp = 1;
  // SDL numbers devices in the order they were found, which changes with plugging.
  Candidate found[64];
  int n = 0;
  for (int d = 0, all = SDL_NumJoysticks(); d < all && n < 64; ++d) {
    const char* name = SDL_JoystickNameForIndex(d);
    const char* path = SDL_JoystickPathForIndex(d);
    // 32 hexadecimal digits and the closing zero.
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(d), guid, sizeof guid);
    found[n++] = {d, name ? name : "", guid, path ? path : ""};
  }
  // Name, then GUID, then path: the path separates two controllers of the same model, so the same
  // set in the same ports keeps its order.
  std::sort(found, found + n, [](const Candidate& a, const Candidate& b) {
    if (a.Name != b.Name) return a.Name < b.Name;
    if (a.Guid != b.Guid) return a.Guid < b.Guid;
    return a.Path < b.Path;
  });
  for (int k = 0; k < n && JoystickCount < JOYSTICK_LIMIT; ++k) {
    SDL_JoystickType type = SDL_JoystickGetDeviceType(found[k].DeviceIndex);
    SDL_Joystick* j = SDL_JoystickOpen(found[k].DeviceIndex);
    // The count does not advance, so the table has no gap and info stays in step with it.
    if (!j) continue;  // a controller that cannot be opened is passed over
    Opened& o = Joysticks[JoystickCount];
    o.Joystick = j;
    // SDL gives a negative number on failure, which becomes 0 axes.
    o.Axes = std::max(0, std::min(SDL_JoystickNumAxes(j), (int)JOYSTICK_AXES));
    o.Hats = std::max(0, std::min(SDL_JoystickNumHats(j), (int)JOYSTICK_HATS));
    JoystickInfo& out = info[JoystickCount];
    memset(&out, 0, sizeof out);
    snprintf(out.Name, sizeof out.Name, "%s", found[k].Name.c_str());
    out.Type = TypeOf(type, out.Name);
    out.Pedals = 1;
    // Seven axes stand for six and a lone slider, which also has a second slot.
    out.AxisSlots = o.Axes == 7 ? 8 : o.Axes;
    out.Hats = o.Hats;
    ++JoystickCount;
  }
  *count = JoystickCount;
  return JOY_OK;
}

void PlatformUpdateJoysticks() {
  if (SubsystemUp) SDL_JoystickUpdate();
}

unsigned PlatformReadJoystick(int i, JoystickState* state) {
  // The defaults are written before any check, so a failed read leaves axes at 0, buttons up and
  // hats centred.
  memset(state, 0, sizeof *state);
  for (int& h : state->Hats) h = -1;
  if (i < 0 || i >= JoystickCount) return JOY_GENERIC;
  const Opened& o = Joysticks[i];
  if (!SDL_JoystickGetAttached(o.Joystick)) return JOY_UNPLUGGED;
  for (int a = 0; a < o.Axes; ++a) {
    const int v = SDL_JoystickGetAxis(o.Joystick, a);
    // Maps -32768..32767 to -1000..1000 with rounding: the lowest value gives -1000, 0 gives 0 and
    // 32767 gives 1000. The largest product is about 131 million and fits an int.
    state->Axes[a] = ((v + 32768) * 2000 + 32767) / 65535 - 1000;
  }
  const int buttons = std::min(SDL_JoystickNumButtons(o.Joystick), (int)JOYSTICK_BUTTONS);
  for (int b = 0; b < buttons; ++b) state->Buttons[b] = SDL_JoystickGetButton(o.Joystick, b) ? 0x80 : 0;
  for (int h = 0; h < o.Hats; ++h) {
    // Hundredths of a degree clockwise from up; a centred hat falls to the default and gives -1.
    switch (SDL_JoystickGetHat(o.Joystick, h)) {
      case SDL_HAT_UP: state->Hats[h] = 0; break;
      case SDL_HAT_RIGHTUP: state->Hats[h] = 4500; break;
      case SDL_HAT_RIGHT: state->Hats[h] = 9000; break;
      case SDL_HAT_RIGHTDOWN: state->Hats[h] = 13500; break;
      case SDL_HAT_DOWN: state->Hats[h] = 18000; break;
      case SDL_HAT_LEFTDOWN: state->Hats[h] = 22500; break;
      case SDL_HAT_LEFT: state->Hats[h] = 27000; break;
      case SDL_HAT_LEFTUP: state->Hats[h] = 31500; break;
      default: state->Hats[h] = -1; break;
    }
  }
  return JOY_OK;
}

const char* PlatformJoystickError() { return SDL_GetError(); }

// The table still owns the joystick, so callers must not close it or keep it past the next close
// or open.
SDL_Joystick* PlatformJoystickObject(int i) { return i >= 0 && i < JoystickCount ? Joysticks[i].Joystick : nullptr; }
