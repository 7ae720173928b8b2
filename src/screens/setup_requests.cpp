/*
 * Turns the setup screen's actions into requests to the game, checking each one on this computer
 * before anything is queued. Most become four-byte packets whose first byte selects the handler,
 * while joining goes through the join request calls. The race, the ready flags and the host's
 * options are not changed here; they change when the packet handlers apply the request. A refused
 * action either shows a message or quietly does nothing.
 */
#include "screens/setup_requests.h"

#include <strings.h>

#include <cstring>

#include "frame/config_keys.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/join_request.h"
#include "net/online_session.h"
#include "physics/car_tables.h"
#include "race/race.h"
#include "screens/driver_names.h"
#include "screens/screen_services.h"
#include "screens/setup_screen.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "world/world.h"

// The mask holds one bit per car table index, so a mask of 5 allows cars 0 and 2. Unknown cars and
// indexes from 32 up are refused before the shift.
int CarAllowed(const char* carName) {
  const int index = FindCarName(carName);
  return index >= 0 && index < 32 && (AllowedCarMask >> index & 1u);
}

// An unknown name also gives 0, so the caller cannot tell it from the first entry.
int AINameIndex(const char* name) {
  for (int i = 0; i < AI_NAME_COUNT; ++i)
    if (!strncasecmp(AINames[i].Name, name, sizeof AINames[i].Name)) return i;
  return 0;
}

static void Queue4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t packet[4] = {a, b, c, d};
  QueueGamePacket(packet, 4);
}

// The checks of joining and adding: one start position on an autocross
// layout, a race already running, a player connecting.
static int MayJoin(const char* action) {
  const Race* race = CurrentRace;
  if (!race) return 0;
  // The first player may still enter, because the limit applies only once a slot is taken.
  if (race->TimedRouteActive && race->SlotCount > 0) {
    AddInfoMessage(Text(T_3a_ac_onest));
    return 0;
  }
  if (race->SessionState) {
    AddInfoMessage(Text(T_3a_araceinp));
    return 0;
  }
  return !CheckBusyForAction(action);
}

void RequestJoinRace() {
  if (!MayJoin(Text(T_3a_joinrace))) return;
  // Without an allowed car the player is sent to the garage to choose one instead of joining.
  if (Config::SelectedCar[0] && CarAllowed(Config::SelectedCar)) SendJoinRequest();
  else Queue4(18, 0, 0, 0);
}

void RequestSwapPosition() {
  Race* race = CurrentRace;
  // MayJoin must stay first: it refuses when there is no race, which is what makes the race
  // pointer usable in the rest of the test.
  if (!MayJoin(Text(T_3a_swap_pos)) || race->SelectedPlayer < 0 || race->SelectedPlayer >= race->SlotCount) return;
  const int own = race->FirstLocalHumanIndex();
  if (own < 0) return;
  Queue4(11, 1, race->Slots[own].Info.PlayerId, race->Slots[race->SelectedPlayer].Info.PlayerId);
}

void RequestAddAI() {
  const Race* race = CurrentRace;
  if (!MayJoin(Text(T_3a_addaidrv)) || race->SlotCount >= MaxPlayers()) return;
  if (!Config::SelectedCar[0] || !CarAllowed(Config::SelectedCar)) {
    Queue4(18, 0, 0, 0);
    return;
  }
  // The name is picked before the loop, which compares CurrentAIName with the players of this
  // connection only; other computers may use the same name.
  if (!PickNextAIName()) return;
  for (int i = 0; i < race->SlotCount; ++i) {
    const PlayerInfo& p = race->Slots[i].Info;
    if (p.Connection == OwnConnIndex && !strncasecmp(p.Name, CurrentAIName, sizeof p.Name)) {
      ShowMessage(TheSetupScreen ? &TheSetupScreen->Head : nullptr, Text(T_3a_nosamenm));
      return;
    }
  }
  SendAIJoinRequest();
}

void RequestRemovePlayer(int slotIndex) {
  const Race* race = CurrentRace;
  if (!race || slotIndex < 0 || slotIndex >= race->SlotCount) return;
  if (race->SessionState) {
    AddInfoMessage(Text(T_3a_araceinp));
    return;
  }
  if (CheckBusyForAction(Text(T_3a_remvplyr))) return;
  // The slot index is turned into a player id, which still finds the right player if the slots
  // move before the packet is applied.
  Queue4(11, 0, race->Slots[slotIndex].Info.PlayerId, 0);
}

void RequestReady(int ready) {
  if (CheckBusyForAction(Text(T_3a_setready))) return;
  Queue4(14, (uint8_t)(ready ? 1 : 0), 0, 0);
}

void RequestGarage() {
  // A local human whose plate differs from the profile's leaves first.
  Race* race = CurrentRace;
  for (int i = 0; race && i < race->SlotCount; ++i) {
    const PlayerInfo& p = race->Slots[i].Info;
    if (p.Kind != PlayerInfo::LocalHuman || p.Connection != OwnConnIndex) continue;
    PlayerInfo now;
    PlayerInfo::SetLocal(&now, nullptr);
    if (memcmp(now.Plate, p.Plate, sizeof p.Plate)) Queue4(11, 0, p.PlayerId, 0);
  }
  // Queued behind any removals. Its handler clears this computer's ready flag as well as opening
  // the garage.
  Queue4(18, 0, 0, 0);
}

// The next value of a stepped option; -1 at the limit (nothing is sent).
static int Stepped(int value, int direction, int step, int max) {
  // With a maximum of 60 and a step of 5, going up from 58 gives 60, and going up again gives -1.
  // Going down from 3 gives 0.
  if ((direction > 0 && value >= max) || (direction < 0 && value <= 0)) return -1;
  const int next = value + direction * step;
  return next < 0 ? 0 : next > max ? max : next;
}

void RequestQualifying(int direction, int step) {
  // The packet carries the new value, not the step, so a second press before the first is applied
  // sends the same number again.
  const int next = Stepped(HostQualifyMinutes, direction, step, 60);
  if (next >= 0) Queue4(27, (uint8_t)next, 0, 0);
}

void RequestRaceLength(int direction, int step) {
  if (CurrentRace && CurrentRace->TimedRouteActive) {
    AddInfoMessage(Text(T_3a_ac_fixlp));
    return;
  }
  const int next = Stepped(HostRaceLength, direction, step, 238);
  // The length travels low byte first in bytes 2 and 3, as its handler reads it; byte 1 stays 0.
  if (next >= 0) Queue4(28, 0, (uint8_t)next, (uint8_t)(next >> 8));
}

void RequestWind(int direction) {
  const int next = Stepped(HostWind, direction, 1, 2);
  if (next >= 0) Queue4(29, (uint8_t)next, 0, 0);
}
