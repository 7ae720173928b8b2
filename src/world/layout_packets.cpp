// The layout packets as the game block runs them: every computer applies
// the host's edits (connection 0) in block order; any other sender's are
// ignored, as are packets whose action or count is out of range.
#include <cstring>

#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/physics_list.h"
#include "race/race.h"
#include "race/race_length.h"
#include "sound/interface_sound.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/world.h"

namespace {

LayoutObject RecordAt(const uint8_t* bytes) {
  LayoutObject r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

// A movable object came in: the grid of resting bodies is made again, so
// that cars knock it like the venue's own.
void MovablesChanged() {
  if (CurrentWorld) CurrentWorld->RebuildGrid();
}

void OnLayoutEdit(const uint8_t* packet, int length, int conn) {
  if (conn != 0 || length < 12) return;
  ApplyLayoutEdit(packet);
}

void OnLayoutObjects(const uint8_t* packet, int length, int conn) {
  if (conn != 0 || length < 132) return;
  AddReceivedLayoutObjects(packet, 0);
}

void OnLayoutLaps(const uint8_t* packet, int length, int conn) {
  if (conn != 0 || length < 4) return;
  HostRaceLength = packet[1];
  if (Race* race = CurrentRace) race->RaceLength = packet[1];
}

}  // namespace

void ApplyLayoutEdit(const uint8_t* packet) {
  World* w = CurrentWorld;
  if (!w || packet[0] != 45) return;
  const LayoutObject r = RecordAt(packet + 4);
  switch (packet[1]) {
    case 0: {
      int movable = 0;
      if (AddLayoutObject(r, 1, 1, &movable, nullptr)) {
        if (movable) MovablesChanged();
      } else if (OnlineMode != ONLINE_GUEST) {
        PlayInterfaceSound(3);
      }
      break;
    }
    case 1:
      RemoveLayoutObject(r);
      break;
    case 2:
      ClearLayoutObjects();
      CheckLayoutRoute(0);
      if (Race* race = CurrentRace) race->ClearResults();
      if (CurrentPhysicsList) CurrentPhysicsList->AddRaceCars();
      break;
    default:
      break;  // no such action
  }
}

void AddReceivedLayoutObjects(const uint8_t* packet, int joinPhase) {
  if (packet[0] != 46 || packet[1] > LayoutRecordsPerPacket) return;
  int movable = 0, start = 0;
  for (int i = 0; i < packet[1]; ++i) AddLayoutObject(RecordAt(packet + 4 + 8 * i), 0, 0, &movable, &start);
  if (packet[2] == 1) {
    if (movable && CurrentPhysicsList) MovablesChanged();
    if (start) {
      const uint8_t laps[4] = {28, 0, (uint8_t)LayoutLaps, (uint8_t)(LayoutLaps >> 8)};
      QueueGamePacket(laps, sizeof laps);
    }
  }
  if (!joinPhase) {
    const uint8_t received[4] = {23, 0, 0, 0};
    SendPacketToHost(received, sizeof received);
  }
}

void InstallLayoutPacketHandlers() {
  SetGamePacketHandler(45, OnLayoutEdit);
  SetGamePacketHandler(46, OnLayoutObjects);
  SetGamePacketHandler(52, OnLayoutLaps);
}
