#include "net/join_request.h"

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/debug_log.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/player_updates.h"
#include "net/progress_packet.h"
#include "physics/car.h"
#include "race/race.h"
#include "race/votes.h"
#include "screens/driver_names.h"
#include "screens/screen_services.h"
#include "ui/message_lines.h"

namespace {

// The refusal of a join request: shown here when it is this computer's own,
// else the 68-byte text packet to the connection.
void Refuse(int conn, const char* text) {
  if (conn == OwnConnIndex) {
    AddErrorMessage(text);
    return;
  }
  uint8_t packet[68] = {43};
  snprintf(reinterpret_cast<char*>(packet + 4), 64, "%s", text);
  SendPacketToConn(conn, packet, sizeof packet);
}

}  // namespace

void HandleJoinRequest(const uint8_t* packet, int length, int conn) {
  Race* race = CurrentRace;
  if (!race || length < 68 || conn < 0 || conn >= ConnectionCount) return;
  PlayerInfo info;
  std::memcpy(&info, packet + 4, sizeof info);
  info.Terminate();
  info.Connection = (uint8_t)conn;
  if (race->SlotCount >= MaxPlayers()) return Refuse(conn, "Race is full");
  if (race->IsNameTaken(info.Name, conn)) return Refuse(conn, "Name is already used");
  info.PlayerId = (uint8_t)NewPlayerId();
  // Two requests answered before either answer is applied would share the
  // id: an id handed out waits among the freed ones.
  PushFreedId(info.PlayerId, 0);
  uint8_t answer[68] = {4};
  std::memcpy(answer + 4, &info, sizeof info);
  QueueGamePacket(answer, sizeof answer);
}

void HandlePlayerInfo(const uint8_t* packet, int, int) {
  Race* race = CurrentRace;
  if (!race) return;
  PlayerInfo info;
  std::memcpy(&info, packet + 4, sizeof info);
  info.Terminate();
  if (info.Connection >= ConnectionCount) return;
  const int known = race->IndexOfPlayerId(info.PlayerId) >= 0;
  race->UpdatePlayer(info);
  if (!known && OnlineMode == ONLINE_HOST && race->IndexOfPlayerId(info.PlayerId) >= 0)
    AddMessageFormat("%s^8 joined the session", info.Name);
}

void HandlePlayerJoin(const uint8_t* packet, int, int conn) {
  Race* race = CurrentRace;
  if (!race) return;
  RacePlayer* slot = race->FindPlayerById(packet[1], nullptr);
  if (!slot) {
    WriteDebugLog("Could not add car info - unknown id");
    return;
  }
  // Only the player's own connection, or the host passing it on, sends its car.
  if (slot->Info.Connection != conn && conn != 0) return;
  slot->StoreCarChoice(packet);
  slot->JoinSent = 0;
  race->LinkCarsToChoices();
}

// A penalty for a player's car (from the pit lane's speed check, through
// the ring offline too): the kind it serves or has added at its crossings.
static void HandlePenalty(const uint8_t* packet, int, int) {
  Race* race = CurrentRace;
  RacePlayer* slot = race ? race->FindPlayerById(packet[1], nullptr) : nullptr;
  Car* car = slot ? CarInSlot(*race, (int)(slot - race->Slots)) : nullptr;
  if (!car || packet[2] > 6) return;  // unknown player or no such kind
  car->PenaltyDue = packet[2];
}

void InstallGamePacketHandlers() {
  SetGamePacketHandler(4, HandlePlayerInfo);
  SetGamePacketHandler(5, HandlePlayerJoin);
  SetGamePacketHandler(6, HandlePlayerName);
  SetGamePacketHandler(8, HandleDriverModel);
  SetGamePacketHandler(9, HandleDriverSide);
  SetGamePacketHandler(26, HandlePlayerFlags);
  SetGamePacketHandler(55, HandleHelmet);
  SetGamePacketHandler(17, HandleRaceRequest);
  SetGamePacketHandler(66, HandlePenalty);
  SetGamePacketHandler(74, HandleCarProgress);
}

// The live host's own cars are held to "Cars Per Host ".
static int HostCarAllowed() {
  const Race* race = CurrentRace;
  if (!race || !IsLiveOnlineHost()) return 1;
  int own = 0;
  for (int i = 0; i < race->SlotCount; ++i) own += race->Slots[i].Info.Connection == OwnConnIndex;
  if (own < Config::CarsPerHost) return 1;
  char text[32];
  snprintf(text, sizeof text, "Max host cars : %d", Config::CarsPerHost);
  AddErrorMessage(text);
  return 0;
}

static void SendJoinPacket(const PlayerInfo& info) {
  if (!HostCarAllowed()) return;
  uint8_t packet[68] = {3};
  std::memcpy(packet + 4, &info, sizeof info);
  SendPacketToHost(packet, sizeof packet);
}

void SendJoinRequest() {
  PlayerInfo info;
  PlayerInfo::SetLocal(&info, nullptr);
  SendJoinPacket(info);
}

void SendAIJoinRequest() {
  if (!CurrentAIName[0]) return;
  PlayerInfo info;
  PlayerInfo::SetAI(&info, CurrentAIName, ((const AINameEntry*)CurrentAIName)->Figure);
  SendJoinPacket(info);
}
