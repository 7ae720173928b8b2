/*
 * Carries changes of the local player's settings to the other computers. The senders build a fresh
 * PlayerInfo, compare it with the one in the race slot and queue a packet for each group that
 * differs, without writing to the slot. The handlers do that writing when a packet arrives, after
 * finding the player by id and owner or, for a name, by connection.
 */
#include "net/player_updates.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "platform/paths.h"
#include "race/race.h"
#include "ui/message_lines.h"

namespace {

// The bits that packet 26 may change; both sender and handler keep the others as they are in the
// slot. Bit 0, the driver's side, is not among them and travels in packet 9.
enum { FlagBits = 0x2CE };

RacePlayer* LocalHuman(int* index) {
  Race* race = CurrentRace;
  if (!race) return nullptr;
  for (int i = 0; i < race->SlotCount; ++i)
    if (race->Slots[i].Info.Connection == OwnConnIndex && race->Slots[i].Info.Kind == PlayerInfo::LocalHuman) {
      if (index) *index = i;
      return &race->Slots[i];
    }
  return nullptr;
}

// The sender's own player of that id, else null.
RacePlayer* Owned(const uint8_t* packet, int conn, int* index) {
  Race* race = CurrentRace;
  RacePlayer* slot = race ? race->FindPlayerById(packet[1], index) : nullptr;
  // Connection 0, the host's, may change any player, the others only their own. An unknown id
  // gives null as well, so the handlers need just one test.
  if (!slot || (slot->Info.Connection != conn && conn != 0)) return nullptr;
  return slot;
}

}  // namespace

void SendPlayerFlags() {
  int index = -1;
  RacePlayer* me = LocalHuman(&index);
  if (!me) return;
  PlayerInfo fresh;
  PlayerInfo::SetLocal(&fresh, CarInSlot(*CurrentRace, index));
  if ((fresh.Flags & FlagBits) == (me->Info.Flags & FlagBits)) return;
  const uint16_t flags = (uint16_t)((me->Info.Flags & ~FlagBits) | (fresh.Flags & FlagBits));
  const uint8_t packet[4] = {26, me->Info.PlayerId, (uint8_t)flags, (uint8_t)(flags >> 8)};
  QueueGamePacket(packet, 4);
}

void SendPlayerUpdate() {
  int index = -1;
  RacePlayer* me = LocalHuman(&index);
  if (!me) return;
  if (CheckBusyForAction(nullptr)) {
    AddErrorMessage("Please wait - a player is connecting");
    return;
  }
  PlayerInfo fresh;
  PlayerInfo::SetLocal(&fresh, CarInSlot(*CurrentRace, index));
  // The slot's plate replaces the fresh one, so packet 6 goes out only for a changed name and
  // carries the plate already in use.
  std::memcpy(fresh.Plate, me->Info.Plate, sizeof fresh.Plate);
  if (std::memcmp(fresh.Name, me->Info.Name, sizeof fresh.Name) != 0) {
    const Race* race = CurrentRace;
    // Case is ignored, so "Ann" clashes with "ANN"; slots of this connection are passed over. A
    // clash ends the whole update, and changes of figure, helmet, side or flags are not sent
    // either.
    for (int i = 0; i < race->SlotCount; ++i)
      if (race->Slots[i].Info.Connection != OwnConnIndex && strncasecmp(race->Slots[i].Info.Name, fresh.Name, 24) == 0) {
        AddErrorMessage("Can't have the same name as another player");
        return;
      }
    uint8_t packet[36] = {6, 1};
    std::memcpy(packet + 4, fresh.Name, 24);
    std::memcpy(packet + 28, fresh.Plate, 8);
    QueueGamePacket(packet, 36);
  }
  if (fresh.DriverFigure != me->Info.DriverFigure) {
    const uint8_t packet[4] = {8, me->Info.PlayerId, fresh.DriverFigure, 0};
    QueueGamePacket(packet, 4);
  }
  if (std::memcmp(fresh.HelmetSkin, me->Info.HelmetSkin, sizeof fresh.HelmetSkin) != 0 || fresh.SkinTime != me->Info.SkinTime) {
    uint8_t packet[24] = {55, me->Info.PlayerId};
    std::memcpy(packet + 4, &fresh.SkinTime, 4);
    std::memcpy(packet + 8, fresh.HelmetSkin, 16);
    QueueGamePacket(packet, 24);
  }
  if ((fresh.Flags & 1) != (me->Info.Flags & 1)) {
    const uint8_t packet[4] = {9, me->Info.PlayerId, (uint8_t)(fresh.Flags & 1), 0};
    QueueGamePacket(packet, 4);
  }
  SendPlayerFlags();
}

void HandlePlayerName(const uint8_t* packet, int, int conn) {
  Race* race = CurrentRace;
  if (!race || conn < 0 || conn >= ConnectionCount) return;
  std::memcpy(Connections[conn].Name, packet + 4, 32);
  // The 32 bytes hold 24 of name and 8 of plate; each part gets its own closing zero.
  Connections[conn].Name[23] = Connections[conn].Name[31] = 0;
  for (int i = 0; i < race->SlotCount; ++i) {
    PlayerInfo& p = race->Slots[i].Info;
    // Only the sender's first slot without the 2 bit in Kind is renamed. The connection's name has
    // changed by now even if no slot matches.
    if (p.Connection != conn || (p.Kind & 2)) continue;
    // One copy fills both name and plate, which relies on Plate lying directly after Name in
    // PlayerInfo.
    std::memcpy(p.Name, packet + 4, 32);
    p.Terminate();
    break;
  }
}

void HandleDriverModel(const uint8_t* packet, int, int conn) {
  if (RacePlayer* slot = Owned(packet, conn, nullptr)) slot->Info.DriverFigure = packet[2];
}

void HandleDriverSide(const uint8_t* packet, int, int conn) {
  if (RacePlayer* slot = Owned(packet, conn, nullptr)) slot->Info.Flags = (uint16_t)((slot->Info.Flags & ~1) | (packet[2] & 1));
}

void HandleHelmet(const uint8_t* packet, int, int conn) {
  RacePlayer* slot = Owned(packet, conn, nullptr);
  if (!slot) return;
  char name[17];
  // The 16 bytes may arrive without a closing zero, so the check works on a longer copy. A refused
  // name leaves the skin time unchanged too.
  std::memcpy(name, packet + 8, 16);
  name[16] = 0;
  if (!IsPlainFileName(name)) return;  // it becomes a skin path
  std::memcpy(&slot->Info.SkinTime, packet + 4, 4);
  std::memcpy(slot->Info.HelmetSkin, name, 16);
  slot->Info.Terminate();
}

void HandlePlayerFlags(const uint8_t* packet, int, int conn) {
  int index = -1;
  RacePlayer* slot = Owned(packet, conn, &index);
  if (!slot) return;
  const uint16_t flags = (uint16_t)(packet[2] | packet[3] << 8);
  slot->Info.Flags = (uint16_t)((slot->Info.Flags & ~FlagBits) | (flags & FlagBits));
  // Comes after the merge, so the car is given the slot's new flags.
  if (Car* car = CarInSlot(*CurrentRace, index)) car->SetPlayerOptions(&slot->Info);
}
