// Force feedback through SDL2's haptic API.
#include <SDL.h>

#include "platform/haptic_backend.h"
#include "platform/haptics.h"
#include "platform/joystick_objects.h"

namespace {

// A device handle is an index into Opened, and a null entry is a free slot. Methods taking a
// handle look it up through Of, so a closed or out-of-range handle gives a failure instead of
// reaching SDL.
class SdlHaptics : public HapticBackend {
 public:
  unsigned Devices(int joysticks, int* out, int max, int* count) override {
    if (!Ready()) return HAPTIC_GENERIC;
    for (int i = 0; i < joysticks && *count < max; ++i) {
      SDL_Joystick* j = PlatformJoystickObject(i);
      // SDL answers 1 for yes, 0 for no and a negative number for an error; only a clear yes goes
      // on.
      if (!j || SDL_JoystickIsHaptic(j) != 1) continue;
      // Opened only to ask for its features, then closed at once. SDL counts openings of the same
      // device, so this does not close one that is already in a slot.
      SDL_Haptic* h = SDL_HapticOpenFromJoystick(j);
      if (!h) continue;
      const unsigned features = SDL_HapticQuery(h);
      SDL_HapticClose(h);
      if (features & SDL_HAPTIC_CONSTANT) out[(*count)++] = i;
    }
    return HAPTIC_OK;
  }

  unsigned Open(int joystick, int* device) override {
    SDL_Joystick* j = PlatformJoystickObject(joystick);
    if (!Ready() || !j) return HAPTIC_GENERIC;
    int slot = 0;
    while (slot < HAPTIC_DEVICE_LIMIT && Opened[slot]) ++slot;
    if (slot == HAPTIC_DEVICE_LIMIT) return HAPTIC_GENERIC;
    Opened[slot] = SDL_HapticOpenFromJoystick(j);
    // A failed opening leaves null in the slot, which therefore stays free.
    if (!Opened[slot]) return HAPTIC_GENERIC;
    *device = slot;
    return HAPTIC_OK;
  }

  unsigned AutocentreOff(int device) override {
    SDL_Haptic* h = Of(device);
    if (!h) return HAPTIC_GENERIC;
    if (!(SDL_HapticQuery(h) & SDL_HAPTIC_AUTOCENTER)) return HAPTIC_OK;  // no spring to switch off
    return SDL_HapticSetAutocenter(h, 0) == 0 ? HAPTIC_OK : HAPTIC_GENERIC;
  }

  int Axes(int device) override {
    SDL_Haptic* h = Of(device);
    // SDL's own failure value is negative as well, so callers can treat both cases alike.
    return h ? SDL_HapticNumAxes(h) : -1;
  }

  unsigned NewEffect(int device, int axes, const HapticConstantForce& start, int* effect) override {
    SDL_Haptic* h = Of(device);
    if (!h) return HAPTIC_GENERIC;
    SDL_HapticEffect e = Effect(start);
    const int id = SDL_HapticNewEffect(h, &e);
    if (id < 0) return HAPTIC_GENERIC;
    *effect = id;
    return HAPTIC_OK;
  }

  unsigned Acquire(int device) override {
    if (!Of(device)) return HAPTIC_GENERIC;
    // SDL has no step for acquiring a device, so this only checks that one of the program's
    // windows has the keyboard.
    return SDL_GetKeyboardFocus() ? HAPTIC_OK : HAPTIC_ACCESS_DENIED;
  }

  unsigned Run(int device, int effect) override {
    SDL_Haptic* h = Of(device);
    // One run is enough, because Effect gives an infinite length: the force lasts until it is
    // stopped or updated.
    return h && SDL_HapticRunEffect(h, effect, 1) == 0 ? HAPTIC_OK : HAPTIC_GENERIC;
  }

  // The unnamed parameters are the untranslated input, which the recording backend logs; SDL needs
  // only the translated force.
  unsigned Update(int device, int effect, int, const int*, int, const HapticConstantForce& sent) override {
    SDL_Haptic* h = Of(device);
    if (!h) return HAPTIC_GENERIC;
    SDL_HapticEffect e = Effect(sent);
    if (SDL_HapticUpdateEffect(h, effect, &e) != 0) return HAPTIC_GENERIC;
    // Updating changes the stored effect but does not start one that is idle, so it is run again.
    return SDL_HapticRunEffect(h, effect, 1) == 0 ? HAPTIC_OK : HAPTIC_GENERIC;
  }

  void Close(int device) override {
    SDL_Haptic* h = Of(device);
    if (!h) return;
    SDL_HapticStopAll(h);
    SDL_HapticClose(h);  // frees its effects
    // Frees the slot and makes the old handle fail in Of until Open hands the number out again.
    Opened[device] = nullptr;
  }

 private:
  SDL_Haptic* Opened[HAPTIC_DEVICE_LIMIT] = {};
  int Started = 0;

  int Ready() {
    // A failed start is not remembered, so the next Devices or Open tries again; after a success
    // SDL is not asked twice.
    if (!Started && SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) Started = 1;
    return Started;
  }
  SDL_Haptic* Of(int device) { return device >= 0 && device < HAPTIC_DEVICE_LIMIT ? Opened[device] : nullptr; }

  static SDL_HapticEffect Effect(const HapticConstantForce& f) {
    SDL_HapticEffect e;
    // Delay, trigger button and the attack and fade fields stay 0, so the force starts at once at
    // full level.
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_HAPTIC_CONSTANT;
    SDL_HapticConstant& c = e.constant;
    c.type = SDL_HAPTIC_CONSTANT;
    c.direction.type = f.DirectionKind == HAPTIC_DIRECTION_CARTESIAN ? SDL_HAPTIC_CARTESIAN : SDL_HAPTIC_STEERING_AXIS;
    for (int i = 0; i < 3; ++i) c.direction.dir[i] = f.Direction[i];
    c.length = SDL_HAPTIC_INFINITY;
    // The narrowing loses nothing, as Level is clamped to -32767..32767 during translation.
    c.level = (Sint16)f.Level;
    return e;
  }
};

}  // namespace

HapticBackend* SdlHapticBackend() {
  // One object for the whole run, so open devices keep their slots while another backend is in
  // use.
  static SdlHaptics backend;
  return &backend;
}
