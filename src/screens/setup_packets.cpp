// The lobby's game packets, applied at the step on every computer: player
// removal and swap, ready flags, the garage, track loaded and the race
// options the host sets.
#include <cstring>

#include "net/connection.h"
#include "net/game_blocks.h"
#include "race/car_settings_packets.h"
#include "race/game_session.h"
#include "race/race.h"
#include "screens/setup_screen.h"
#include "ui/message_lines.h"
#include "world/world.h"

namespace {

int ValidSender(int conn) { return conn >= 0 && conn < ConnectionCount; }

// 11: kind 0 removes a player, kind 1 swaps two players' places. Only the
// player's own connection or the host may do either.
void HandleRemoveOrSwap(const uint8_t* packet, int, int conn) {
  Race* race = CurrentRace;
  if (!race || !ValidSender(conn)) return;
  int first = -1;
  RacePlayer* a = race->FindPlayerById(packet[2], &first);
  if (!a || (a->Info.Connection != conn && conn != 0)) return;
  if (packet[1] == 0) {
    if (TheSession) return;  // a running race removes its players by its own request
    race->RemovePlayer(first);
  } else if (packet[1] == 1) {
    int second = -1;
    RacePlayer* b = race->FindPlayerById(packet[3], &second);
    if (!b || b == a || TheSession) return;
    RacePlayer swap;
    std::memcpy(static_cast<void*>(&swap), a, sizeof swap);
    std::memcpy(static_cast<void*>(a), b, sizeof swap);
    std::memcpy(static_cast<void*>(b), &swap, sizeof swap);
    race->LinkCarsToChoices();
  } else {
    return;
  }
  SetupScreen::StartRace();
}

// 14: the sender's ready flag; the race starts once every owner is ready.
void HandleReady(const uint8_t* packet, int, int conn) {
  if (!ValidSender(conn) || TheSession) return;
  Connections[conn].Ready = packet[1] ? 1 : 0;
  if (packet[1]) SetupScreen::StartRace();
}

// 18 in the menus: the sender's ready flag cleared; this computer's own
// request opens the garage.
void HandleGarage(const uint8_t*, int, int conn) {
  if (!ValidSender(conn) || TheSession) return;
  Connections[conn].Ready = 0;
  if (conn == OwnConnIndex) SetupScreen::OpenGarage();
}

// 23: the sender has the track; the host's says the game is ready.
void HandleTrackLoaded(const uint8_t*, int, int conn) {
  if (!ValidSender(conn)) return;
  Connections[conn].TrackLoaded = 1;
  if (conn == 0) GameReady = 1;
  if (conn != OwnConnIndex) AddInfoMessage("Track loaded");
}

void HandleQualifying(const uint8_t* packet, int, int conn) {
  if (conn != 0) return;
  HostQualifyMinutes = packet[1] > 60 ? 60 : packet[1];
  if (CurrentRace) CurrentRace->QualifyingLength = (uint8_t)HostQualifyMinutes;
}

void HandleRaceLength(const uint8_t* packet, int, int conn) {
  if (conn != 0) return;
  int length = packet[2] | packet[3] << 8;
  if (length > 238) length = 238;
  // A timed path without path information has no laps to count.
  const World* world = CurrentWorld;
  if (world && !world->InfoPath && world->ConfigPath && (world->ConfigPath->Flags & TrackPath::Driving) && length > 1)
    length = 1;
  HostRaceLength = length;
  if (CurrentRace) CurrentRace->RaceLength = (uint8_t)length;
}

void HandleWind(const uint8_t* packet, int, int conn) {
  if (conn != 0) return;
  HostWind = packet[1] > 2 ? 2 : packet[1];
  if (CurrentRace) CurrentRace->Wind = (uint8_t)HostWind;
}

}  // namespace

void InstallSetupPacketHandlers() {
  InstallCarSettingsHandlers();  // the garage sends the strategy too
  SetGamePacketHandler(11, HandleRemoveOrSwap);
  SetGamePacketHandler(14, HandleReady);
  SetGamePacketHandler(18, HandleGarage);
  SetGamePacketHandler(23, HandleTrackLoaded);
  SetGamePacketHandler(27, HandleQualifying);
  SetGamePacketHandler(28, HandleRaceLength);
  SetGamePacketHandler(29, HandleWind);
}
