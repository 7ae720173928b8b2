// What the instruments show of a car: the warning-light flags, the fuel
// text, and the dashboard output record.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/main_window.h"
#include "frame/window_services_pending.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/race.h"
#include "screens/car_panels.h"
#include "screens/dashboard.h"
#include "ui/text_table.h"

namespace {

// The low byte goes first whatever the machine's own byte order: 0x4001 is stored as 01 40.
void Put16(uint8_t* p, unsigned v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
// The bits are copied with memcpy, since reading a float through an integer pointer is undefined
// in C++.
void PutFloat(uint8_t* p, float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  Put32(p, u);
}

}  // namespace

// In an online race only the local car shows its fuel and settings. Offline, or in a multiplayer
// replay, every car does.
int ShowsOwnFigures(const Car* car, const Car* localCar) {
  return car == localCar || OnlineMode == ONLINE_NONE || MultiplayerReplayPlaying;
}

int GetDashboardLights(const Car* car, const Car* localCar) {
  if (!car) return 0;
  int flags = 0;
  const RacePlayer* slot = car->FindRaceSlot();
  const int computer = slot && slot->Driver;
  // The shift light is for the local car with a human driver. Type 10 has it whatever the option
  // says.
  if (car == localCar && !computer && (car->TypeIndex == 10 || Config::ShiftIndicator) && car->ChooseAutoShift() == 2)
    flags |= LightShift;
  if (car->FlashOn) flags |= LightFlash;
  if (car->Handbrake > 0.0f) flags |= LightHandbrake;
  if (car->PitLimiter) flags |= LightPitLimiter;
  // Lit while traction control is fitted and not switched off, and also whenever it is acting.
  if ((car->HasTractionControl && !car->TractionOff) || car->TcActive) flags |= LightTraction;
  if (car->LampGroups[3].LampState) flags |= LightLeftIndicator;
  if (car->LampGroups[4].LampState) flags |= LightRightIndicator;
  if (car->CarEngine.Speed > car->CarEngine.RevLimit) flags |= LightRevLimit;
  return flags;
}

void FormatFuelText(const Car* car, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  // The text can fill 16 characters and needs its ending zero, so a smaller buffer gets an empty
  // string rather than a cut one.
  if (!car || size < 17) return;
  char text[32];
  snprintf(text, sizeof text, "Fuel %.1f    ", (double)car->Fuel);
  text[16] = 0;
  // The laps the fuel lasts, once laps with fuel use are counted.
  if (car->FuelLaps > 0 && car->FuelLapSum > 0.0f) {
    char laps[32];
    // Fuel divided by the average use per lap: 45.3 left with 7.3 used over 2 laps gives 12.4L.
    // The figure ends at 9, so up to 6 characters fit and the result is "Fuel 45.3  12.4L".
    const int n = snprintf(laps, sizeof laps, "%.1fL", (double)(car->Fuel / (car->FuelLapSum / (float)car->FuelLaps)));
    const size_t used = strlen(text);
    // Right-aligned to end at character 16, only when it leaves the fuel figure.
    const size_t figure = strcspn(text + 5, " ") + 5;
    if (n > 0 && (size_t)n <= 16 - figure - 1) {
      for (size_t i = used; i < 16; ++i) text[i] = ' ';
      memcpy(text + 16 - n, laps, (size_t)n);
      text[16] = 0;
    }
  }
  snprintf(buffer, (size_t)size, "%s", text);
}

void FillDialixPacket(DialixPack* pack, const Car* car, const Car* localCar) {
  // Cleared first, so fields skipped below, such as boost without a turbo or another driver's fuel
  // online, go out as zero.
  memset(pack->Bytes, 0, sizeof pack->Bytes);
  if (!car) return;
  uint8_t* b = pack->Bytes;
  Put32(b, CurrentRace ? CurrentRace->StepCounter * 10u : 0u);
  memcpy(b + 4, car->CarCode, 3);
  unsigned flags = (unsigned)GetDashboardLights(car, localCar);
  if (SpeedInKmh()) flags |= 0x4000;
  if (PressureInBar()) flags |= 0x8000;
  Put16(b + 8, flags);
  // Held to one byte, with negative gears sent as 0.
  b[10] = (uint8_t)(car->Gear < 0 ? 0 : car->Gear > 255 ? 255 : car->Gear);
  PutFloat(b + 12, car->SpeedoSpeed);
  // 9.55414 turns radians per second into rpm.
  PutFloat(b + 16, car->CarEngine.Speed * 9.55414f);
  if (car->CarEngine.Flags & Engine::TurboBit) PutFloat(b + 20, car->CarEngine.Boost);
  if (ShowsOwnFigures(car, localCar)) {
    PutFloat(b + 28, car->FuelCapacity > 0.0f ? car->Fuel / car->FuelCapacity : 0.0f);
    char text[20];
    FormatFuelText(car, text, sizeof text);
    // The field is 16 bytes and has no ending zero when the text fills it. The panel text at 76
    // follows the same rule.
    memcpy(b + 60, text, strnlen(text, 16));
    char panel[32] = {};
    if (InfoDisplay == 4) snprintf(panel, sizeof panel, "%s", Text(T_3g_pit_inst));
    else FormatLiveSettingText(car, panel);
    memcpy(b + 76, panel, strnlen(panel, 16));
  }
  PutFloat(b + 48, car->CarEngine.Throttle);
  PutFloat(b + 52, car->Brake);
  // Turned round, so a fully engaged clutch sends 0 and a fully released one 1.
  PutFloat(b + 56, 1.0f - car->CarEngine.ClutchEngage);
}
