/*
 * Stands in for a real device in tests: it logs each call, then answers from state the test has
 * set. A call is logged before its handle or any planned failure is checked, so refused calls
 * appear in the list too. The functions at the end act on the one current recorder and do nothing,
 * or return an empty result, while none exists. PlatformUseRecordingHaptics must therefore come
 * before they can set anything up.
 */
#include "platform/haptics_recording.h"

#include <cstring>
#include <string>

#include "platform/haptic_backend.h"

namespace {

class RecordingHaptics : public HapticBackend {
 public:
  int DeviceCount = 0;
  // Indexed by controller, while the three arrays after it are indexed by device handle;
  // JoystickOf leads from a handle to its controller.
  int AxesOf[HAPTIC_DEVICE_LIMIT] = {};
  int JoystickOf[HAPTIC_DEVICE_LIMIT] = {};
  int Open_[HAPTIC_DEVICE_LIMIT] = {};
  int Effects[HAPTIC_DEVICE_LIMIT] = {};
  int Focused = 1;
  std::vector<HapticCall> Calls;
  // Planned failures by call name; a name that is not listed succeeds.
  std::vector<std::pair<std::string, unsigned>> Failing;

  unsigned Failure(const char* name) const {
    for (const auto& f : Failing)
      if (f.first == name) return f.second;
    return HAPTIC_OK;
  }
  void Record(const char* name, int device) {
    HapticCall c = {};
    // Only the pointer is kept, so name must outlive the list; the callers pass string literals.
    c.Name = name;
    c.Device = device;
    Calls.push_back(c);
  }
  bool Valid(int device) const { return device >= 0 && device < HAPTIC_DEVICE_LIMIT && Open_[device]; }

  unsigned Devices(int joysticks, int* out, int max, int* count) override {
    Record("Devices", -1);
    if (unsigned r = Failure("Devices")) return r;
    // Appends at *count, which PlatformHapticDevices has set to 0.
    for (int i = 0; i < DeviceCount && *count < max; ++i) out[(*count)++] = i;
    return HAPTIC_OK;
  }
  unsigned Open(int joystick, int* device) override {
    Record("Open", joystick);
    if (unsigned r = Failure("Open")) return r;
    int slot = 0;
    while (slot < HAPTIC_DEVICE_LIMIT && Open_[slot]) ++slot;
    if (slot == HAPTIC_DEVICE_LIMIT || joystick < 0 || joystick >= DeviceCount) return HAPTIC_GENERIC;
    Open_[slot] = 1;
    JoystickOf[slot] = joystick;
    // Effect handles start again from 0 whenever a slot is reopened.
    Effects[slot] = 0;
    *device = slot;
    return HAPTIC_OK;
  }
  unsigned AutocentreOff(int device) override {
    Record("Autocentre", device);
    return Valid(device) ? Failure("Autocentre") : HAPTIC_GENERIC;
  }
  int Axes(int device) override {
    Record("Axes", device);
    if (!Valid(device) || Failure("Axes")) return -1;
    return AxesOf[JoystickOf[device]];
  }
  unsigned NewEffect(int device, int axes, const HapticConstantForce& start, int* effect) override {
    Record("NewEffect", device);
    // Completes the entry that Record has just added, so nothing may be logged in between.
    Calls.back().Axes = axes;
    Calls.back().Sent = start;
    if (!Valid(device)) return HAPTIC_GENERIC;
    if (unsigned r = Failure("NewEffect")) return r;
    *effect = Effects[device]++;
    return HAPTIC_OK;
  }
  unsigned Acquire(int device) override {
    Record("Acquire", device);
    if (!Valid(device)) return HAPTIC_GENERIC;
    // Missing focus wins over a planned failure of the same call.
    if (!Focused) return HAPTIC_ACCESS_DENIED;
    return Failure("Acquire");
  }
  unsigned Run(int device, int effect) override {
    Record("Run", device);
    return Valid(device) ? Failure("Run") : HAPTIC_GENERIC;
  }
  unsigned Update(int device, int effect, int axes, const int direction[2], int magnitude,
                  const HapticConstantForce& sent) override {
    Record("Update", device);
    HapticCall& c = Calls.back();
    c.Axes = axes;
    c.Direction[0] = direction[0];
    c.Direction[1] = direction[1];
    c.Magnitude = magnitude;
    c.Sent = sent;
    return Valid(device) ? Failure("Update") : HAPTIC_GENERIC;
  }
  void Close(int device) override {
    Record("Close", device);
    if (Valid(device)) Open_[device] = 0;
  }
};

RecordingHaptics* Recording = nullptr;

}  // namespace

void PlatformUseRecordingHaptics(int devices) {
  // CurrentHapticBackend may still point at the deleted object here; the assignment at the end
  // replaces that pointer before another call can use it.
  delete Recording;
  Recording = new RecordingHaptics;
  // The per-controller arrays have eight entries, so 20 becomes 8 and -3 becomes 0.
  Recording->DeviceCount = devices < 0 ? 0 : devices > HAPTIC_DEVICE_LIMIT ? HAPTIC_DEVICE_LIMIT : devices;
  for (int& a : Recording->AxesOf) a = 1;
  CurrentHapticBackend() = Recording;
}

// The recorder is kept, so its calls can still be read after the switch.
void PlatformUseSdlHaptics() { CurrentHapticBackend() = SdlHapticBackend(); }

void PlatformSetRecordedHapticAxes(int joystick, int axes) {
  if (Recording && joystick >= 0 && joystick < HAPTIC_DEVICE_LIMIT) Recording->AxesOf[joystick] = axes;
}

void PlatformFailHapticCall(const char* name, unsigned result) {
  if (!Recording) return;
  auto& f = Recording->Failing;
  // Removes earlier plans for the name, so the newest one counts. Stepping i back after an erase
  // makes the loop look at the element that moved into its place; at index 0 the unsigned value
  // wraps and the loop's increment brings it back to 0.
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i].first == name) f.erase(f.begin() + (long)i--);
  if (result != HAPTIC_OK) f.emplace_back(name, result);
}

void PlatformSetHapticFocus(int focused) {
  if (Recording) Recording->Focused = focused;
}

// The reference is to the live list: later calls add to it, and a new recorder invalidates it.
const std::vector<HapticCall>& RecordedHapticCalls() {
  static const std::vector<HapticCall> none;
  return Recording ? Recording->Calls : none;
}

void ClearRecordedHapticCalls() {
  if (Recording) Recording->Calls.clear();
}

int RecordedOpenHaptics() {
  int n = 0;
  // Open_ holds only 0 or 1, so the sum is the number of open devices.
  if (Recording)
    for (int o : Recording->Open_) n += o;
  return n;
}
