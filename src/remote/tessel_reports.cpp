// What the link tells the controller: the state record, the players and
// connections, laps, splits, results, the race order, the periodic node/lap
// and car reports, votes and the session's start and end.
#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "physics/car_race_packets.h"
#include "race/game_session.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "race/track_path.h"
#include "remote/tessel.h"
#include "remote/tessel_link.h"
#include "screens/entry_screen.h"
#include "sound/sound_system.h"
#include "world/free_view.h"
#include "world/track_table.h"
#include "world/world.h"

namespace {

// Takes the first three characters of id and closes the field with a zero, so id needs at least
// three characters.
void Id(uint8_t* p, const char* id) { p[0] = (uint8_t)id[0], p[1] = (uint8_t)id[1], p[2] = (uint8_t)id[2], p[3] = 0; }
// Writes the low byte first whatever the machine's own byte order and drops bits above 16, so
// 0x1234 becomes 34 12.
void Put16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v), Put16(p + 2, v >> 16); }
// The float travels as its bit pattern, taken with memcpy because reading it through an integer
// pointer would break the aliasing rules.
void PutFloat(uint8_t* p, float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  Put32(p, v);
}
// A zero-padded copy that may fill the field without a terminator.
void Name(uint8_t* p, const char* text, int size) {
  // Stops at size, at the end of the text, or at once for a null pointer. Nothing is written after
  // that, so the zero padding depends on the caller having cleared the buffer.
  for (int i = 0; i < size && text && text[i]; ++i) p[i] = (uint8_t)text[i];
}

// Hundredths capped at one hour: minutes, seconds, hundredths, 0.
void PackTime(uint8_t* p, int32_t hundredths) {
  // Negative times become 0 and long ones stop at 59:59.99, which keeps the minutes byte below 60.
  // For example 8345 gives 1, 23, 45, 0.
  if (hundredths < 0) hundredths = 0;
  if (hundredths > 359999) hundredths = 359999;
  p[0] = (uint8_t)(hundredths / 6000), p[1] = (uint8_t)(hundredths / 100 % 60), p[2] = (uint8_t)(hundredths % 100);
  p[3] = 0;
}

// An index outside the connection table gives an empty string, so the user name field of the
// packet stays blank.
const char* UserNameOf(int connection) {
  return connection >= 0 && connection < ConnectionCount ? Connections[connection].UserName : "";
}

// Bit 0 comes from the driver figure and bit 1 marks either kind of AI.
int PlayerType(const PlayerInfo& info) {
  return (info.DriverFigure & 1) | (info.Kind == PlayerInfo::LocalAI || info.Kind == PlayerInfo::RemoteAI ? 2 : 0);
}

// A quarter turn gives 16384. Exactly half a turn is 32768, which doesn't fit a signed word and
// wraps to -32768 with the same 16 bits.
int16_t AngleWord(float radians) { return (int16_t)(int32_t)std::lround(radians * 32768.0f / 3.14159265f); }

const TrackPath* RacePath() { return CurrentWorld ? CurrentWorld->Path : nullptr; }

// Current node in the low 13 bits with bits 8-10 of the lap number on top,
// then the low 8 bits of the lap number and the player id.
void NodeLap(uint8_t* p, const Car& car, int playerId) {
  // No follower and a negative node are both reported as node 0. The lap sent is one above
  // LapsDone, so a car on its first lap reports 1. Node 100 on lap 300 gives 100 + (1 << 13) =
  // 8292 in the first word and 44 in the third byte.
  const int node = car.Follower ? car.Follower->Node : 0;
  const int lap = car.LapsDone + 1;
  Put16(p, (uint32_t)((node < 0 ? 0 : node) & 0x1FFF) | (uint32_t)((lap >> 8) & 7) << 13);
  p[2] = (uint8_t)lap;
  p[3] = (uint8_t)playerId;
}

// Fills bytes 4 to 7, which the node/lap and car reports share. Without a path both words are 0.
void PathHead(uint8_t* p) {
  const TrackPath* path = RacePath();
  Put16(p + 4, path ? (uint32_t)path->NodeCount : 0);
  Put16(p + 6, path && path->FinishNode > 0 ? (uint32_t)path->FinishNode : 0);
}

// The names and the player id are read from the slot, so this has to run while the slot still
// holds the leaving player.
void PlayerLeftPacket(const char* id, int slot, int left) {
  const Race* race = CurrentRace;
  if (!race || slot < 0 || slot >= race->SlotCount) return;
  const PlayerInfo& info = race->Slots[slot].Info;
  uint8_t p[60] = {};
  Id(p, id);
  Name(p + 4, UserNameOf(info.Connection), 24);
  Name(p + 28, info.Name, 24);
  p[52] = info.PlayerId;
  p[56] = (uint8_t)slot;
  p[57] = (uint8_t)left;
  Tessel::SendReliable(p, sizeof p);
}

}  // namespace

namespace Tessel {

// The caller provides at least 28 bytes. They are cleared first, so without a race the race fields
// stay 0.
void BuildState(uint8_t* p) {
  memset(p, 0, 28);
  Id(p, "STA");
  const Race* race = CurrentRace;
  const GameSession* session = TheSession;
  PutFloat(p + 4, TimeSpeedFactor);
  int flags = 0;
  if (GameState == 2) flags |= 1;
  if (GameState == 3) flags |= 2;
  if (GamePaused) flags |= 4;
  if (TheFreeView && FreeViewMode <= 1) flags |= 8 | (FreeViewMode == 1 ? 16 : 0);
  if (ScreenOptions & 0x400) flags |= 32;
  if (ScreenOptions & 0x8) flags |= 64;
  if (RaceInterfaceShown) flags |= 128;
  if (TheEntryScreen && !TheEntryScreen->Head.Child && !TheEntryScreen->RequestState && !TheSession) flags |= 256;
  if (IsOnline() && !(GameState == 3)) flags |= 512;
  if (Config::MPSpeedupOpt && !DedicatedMode) flags |= 1024;
  if (StartWindowed) flags |= 2048;
  if (!SoundIsOn()) flags |= 4096;
  if (session && session->HeadLookOn) flags |= 8192;
  Put16(p + 8, (uint32_t)flags);
  p[10] = (uint8_t)ViewMode;
  if (race) {
    // 255 means that no slot's car is the viewed one. Slots without a car are passed over, so a
    // null viewed car can't match them.
    int viewed = 255;
    for (int i = 0; session && i < race->SlotCount; ++i)
      if (race->Slots[i].Car && (const void*)race->Slots[i].Car == (const void*)session->ViewedCar) viewed = i;
    p[11] = (uint8_t)viewed;
    p[12] = (uint8_t)race->SlotCount;
    p[14] = race->ResultCount;
    p[15] = race->SessionState;
    p[16] = race->QualifyingLength;
    p[17] = race->RaceLength;
    char shortName[8] = {};
    GetTrackShortName(shortName, sizeof shortName, race->Track, race->Configuration, race->Reversed);
    Name(p + 20, shortName, 6);
    p[26] = (uint8_t)race->Weather;
    p[27] = race->Wind;
  }
  p[13] = (uint8_t)ConnectionCount;
}

void SendResult(const RaceResult& r, int slot, int position) {
  if (!IsReporting()) return;
  const Race* race = CurrentRace;
  uint8_t p[108] = {};
  Id(p, "RES");
  // A slot outside the race doesn't stop the report: it goes out with the user name, player type
  // and player id left at zero.
  const PlayerInfo* info = race && slot >= 0 && slot < race->SlotCount ? &race->Slots[slot].Info : nullptr;
  Name(p + 4, info ? UserNameOf(info->Connection) : "", 24);
  Name(p + 28, r.Name, 32);
  Name(p + 60, r.CarCode, 4);
  // Whole hours are split off because PackTime holds less than one. 372345 hundredths become 1
  // hour and 12345, packed as 2, 3, 45.
  const int32_t time = r.Time < 0 ? 0 : r.Time;
  Put16(p + 84, (uint32_t)(time / 360000));
  Put16(p + 88, r.Laps);
  Put16(p + 90, r.Flags);
  p[92] = r.ResultFlags;
  p[93] = r.PitStops;
  if (info) p[94] = (uint8_t)PlayerType(*info), p[95] = info->PlayerId;
  PackTime(p + 96, time % 360000);
  PackTime(p + 100, r.BestLap);
  p[104] = (uint8_t)position;
  p[105] = race ? race->ResultCount : 0;
  SendReliable(p, sizeof p);
}

void SendLap(const char* userName, int slot, int32_t time) {
  const Race* race = CurrentRace;
  if (!IsReporting() || !race || slot < 0 || slot >= race->SlotCount) return;
  const RacePlayer& s = race->Slots[slot];
  uint8_t p[92] = {};
  Id(p, "LAP");
  Name(p + 4, userName, 24);
  Name(p + 28, s.Info.Name, 24);
  Name(p + 52, s.Choice.CarName, 32);
  PackTime(p + 84, time);
  p[88] = (uint8_t)slot;
  p[89] = s.Info.PlayerId;
  SendReliable(p, sizeof p);
}

void SendSplit(int slot, int point, int32_t time) {
  const Race* race = CurrentRace;
  // Points 2 to 4 are sent under the ids SP1 to SP3, one lower than the point; other points send
  // nothing.
  if (!IsReporting() || !race || slot < 0 || slot >= race->SlotCount || point < 2 || point > 4) return;
  uint8_t p[12] = {'S', 'P', (uint8_t)('0' + point - 1), 0};
  PackTime(p + 4, time);
  p[8] = (uint8_t)slot;
  p[9] = race->Slots[slot].Info.PlayerId;
  SendReliable(p, sizeof p);
}

void SendNewPlayer(int index) {
  const Race* race = CurrentRace;
  // The player must already be in the slots, as an index at or past SlotCount sends nothing. The
  // count sent therefore includes the new player.
  if (!IsReporting() || !race || index < 0 || index >= race->SlotCount) return;
  const RacePlayer& s = race->Slots[index];
  uint8_t p[100] = {};
  Id(p, "NPL");
  Name(p + 4, UserNameOf(s.Info.Connection), 24);
  Name(p + 28, s.Info.Name, 32);
  Name(p + 60, s.Choice.CarName, 32);
  Put16(p + 92, s.Info.Flags);
  p[94] = (uint8_t)PlayerType(s.Info);
  p[95] = s.Info.PlayerId;
  p[96] = (uint8_t)index;
  p[97] = (uint8_t)race->SlotCount;
  SendReliable(p, sizeof p);
}

void SendNewConn(int index) {
  if (!IsReporting() || index < 0 || index >= ConnectionCount) return;
  const Connection& c = Connections[index];
  uint8_t p[60] = {};
  Id(p, "NCN");
  Name(p + 4, c.UserName, 24);
  Name(p + 28, c.Name, 24);
  p[52] = c.Admin;
  p[56] = (uint8_t)index;
  p[57] = (uint8_t)ConnectionCount;
  SendReliable(p, sizeof p);
}

// Doesn't ask IsReporting, so the decision to send lies with the caller. The packet keeps its full
// size for few cars, and a slot without a car leaves its four bytes at 0, so entry i still belongs
// to slot i.
void SendNodeLap() {
  uint8_t p[124] = {};
  Id(p, "NLP");
  PathHead(p);
  const Race* race = CurrentRace;
  if (race) {
    p[8] = (uint8_t)race->SlotCount;
    for (int i = 0; i < race->SlotCount && i < 24; ++i)
      if (const Car* car = CarInSlot(*race, i)) NodeLap(p + 12 + 4 * i, *car, race->Slots[i].Info.PlayerId);
  }
  Send(p, sizeof p);
}

void SendCarInfo() {
  const Race* race = CurrentRace;
  const int count = race ? race->SlotCount : 0;
  // Each packet covers eight slots: 12 bytes of head and 8 * 24 make 204. With 20 slots the
  // packets start at 0, 8 and 16, the last holding four. The test for first == 0 lets one packet
  // go out even with no slots.
  for (int first = 0; first == 0 || first < count; first += 8) {
    uint8_t p[204] = {};
    Id(p, "MCI");
    PathHead(p);
    p[8] = (uint8_t)count;
    p[9] = (uint8_t)first;
    for (int k = 0; k < 8 && first + k < count; ++k) {
      const Car* car = CarInSlot(*race, first + k);
      if (!car) continue;
      uint8_t* e = p + 12 + 24 * k;
      NodeLap(e, *car, race->Slots[first + k].Info.PlayerId);
      Put32(e + 4, (uint32_t)car->Position.x), Put32(e + 8, (uint32_t)car->Position.y), Put32(e + 12, (uint32_t)car->Position.z);
      // A speed of 100 becomes 32768. From 200 upwards the value would pass 16 bits, so it is
      // limited before the conversion below.
      const float speed = std::sqrt(car->Velocity.x * car->Velocity.x + car->Velocity.y * car->Velocity.y +
                                    car->Velocity.z * car->Velocity.z) * 327.68f;
      Put16(e + 16, (uint32_t)(speed > 65535.0f ? 65535.0f : speed));
      // Angles are 0 along +y and grow towards -x, so a car moving along -x reports 16384. The
      // heading below uses the same convention, which makes the two directly comparable.
      Put16(e + 18, (uint16_t)AngleWord(std::atan2(-car->Velocity.x, car->Velocity.y)));
      const float* m = car->Orientation.m;  // the forward axis is the second column
      Put16(e + 20, (uint16_t)AngleWord(std::atan2(-m[1], m[4])));
      // A turn rate of pi gives 8192. The limits take hold just short of 4 pi, where the value
      // would no longer fit a signed word.
      float turn = car->AngularVelocity.z * 8192.0f / 3.14159265f;
      turn = turn > 32767.0f ? 32767.0f : turn < -32767.0f ? -32767.0f : turn;
      Put16(e + 22, (uint16_t)(int16_t)turn);
    }
    Send(p, sizeof p);
    if (!count) break;
  }
}

void SendRaceOrder(const uint8_t* order, int count) {
  const Race* race = CurrentRace;
  if (!IsReporting() || !race) return;
  uint8_t p[64] = {};
  Id(p, "REO");
  // Each entry is a pair of slot number and player id, so 24 pairs fill bytes 4 to 51. A slot
  // number past the race's slots is still sent, with id 0.
  for (int i = 0; i < count && i < 24; ++i) {
    const int slot = order[i];
    p[4 + 2 * i] = (uint8_t)slot;
    p[5 + 2 * i] = slot < race->SlotCount ? race->Slots[slot].Info.PlayerId : 0;
  }
  p[61] = (uint8_t)(count > 24 ? 24 : count);
  SendReliable(p, sizeof p);
}

void SendMultiInfo(int online) {
  if (TesselState != 2) return;
  if (!online) {
    SendSmall("MPE", 0);
    return;
  }
  uint8_t p[40] = {};
  Id(p, "TSM");
  p[4] = OnlineMode == ONLINE_HOST;
  // The name stays blank when not online or while GameState is 3. A host sends its own game name,
  // a guest the server's.
  if (IsOnline() && GameState != 3) Name(p + 8, OnlineMode == ONLINE_HOST ? Config::GameName : Config::ServerName, 32);
  Send(p, sizeof p);
}

void SendVoteNotify(int action, int connection) {
  if (TesselState != 2) return;
  uint8_t p[8] = {'V', 'T', 'N', 0, (uint8_t)connection, (uint8_t)action};
  Send(p, sizeof p);
}
void SendVoteCancel() { SendSmall("VTC", 0); }
void SendVoteAction(int action) { SendSmall("VTA", action); }

// Run this before the player is taken out of the slots: the count sent is worked out as one below
// the present SlotCount. With 12 slots PLL reports 11, while PLP reports 12.
void SendPlayerLeft(int slot, int staysInList) {
  if (!IsReporting() || !CurrentRace) return;
  PlayerLeftPacket(staysInList ? "PLP" : "PLL", slot, CurrentRace->SlotCount - (staysInList ? 0 : 1));
}

// The connection must still be at index in the table, since both names are read from it. The
// remaining count is the caller's to work out.
void SendConnLeft(int index, int connectionsLeft) {
  if (!IsReporting() || index < 0 || index >= ConnectionCount) return;
  uint8_t p[56] = {};
  Id(p, "CNL");
  Name(p + 4, Connections[index].UserName, 24);
  Name(p + 28, Connections[index].Name, 24);
  p[52] = (uint8_t)index;
  p[53] = (uint8_t)connectionsLeft;
  SendReliable(p, sizeof p);
}

void SendPlayerRenamed(int connection, const char* formerName, const char* newName, int playerId) {
  if (!IsReporting()) return;
  uint8_t p[88] = {};
  Id(p, "CPR");
  Name(p + 4, UserNameOf(connection), 24);
  Name(p + 28, formerName, 24);
  Name(p + 52, newName, 32);
  p[84] = (uint8_t)playerId;
  SendReliable(p, sizeof p);
}

void SendPlayersCleared() {
  if (!IsReporting()) return;
  uint8_t p[8] = {'C', 'L', 'R', 0};
  SendReliable(p, sizeof p);
}

void SendSessionEnd() {
  if (!IsReporting()) return;
  uint8_t p[8] = {'R', 'E', 'N', 0};
  SendReliable(p, sizeof p);
}

void SendRaceStart() {
  const Race* race = CurrentRace;
  if (!IsReporting() || !race) return;
  uint8_t p[20] = {'R', 'S', 'T', 0};
  // One of the two length bytes is filled and the other stays 0, which tells the receiver which
  // kind of session starts.
  if (race->SessionState == 2) p[5] = race->QualifyingLength;
  else p[4] = race->RaceLength;
  p[6] = (uint8_t)race->SlotCount;
  char shortName[8] = {};
  GetTrackShortName(shortName, sizeof shortName, race->Track, race->Configuration, race->Reversed);
  Name(p + 8, shortName, 6);
  p[14] = (uint8_t)race->Weather;
  p[15] = race->Wind;
  SendReliable(p, sizeof p);
  // Restarts the report interval, so the next report time lies a full interval after the race
  // start.
  Link.NextReport = Link.Now + (uint32_t)Link.ReportInterval;
}

}  // namespace Tessel
