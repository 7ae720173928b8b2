/*
 * Checks the player's race requests and turns them into packets. Ending, restarting, qualifying
 * and spectating queue packet 17 with a request number, while joining and leaving go through
 * SendJoinRequest and SendBye. The first three share one pace timer for guests. SendPacketToHost
 * hides whether the host is another computer, which is sent the packet, or this one, which handles
 * it directly.
 */
#include "net/online_session.h"

#include <cstdio>
#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "net/connection.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/join_request.h"
#include "net/single_packets.h"
#include "net/tcp_packets.h"
#include "physics/car.h"
#include "platform/clock.h"
#include "race/race.h"
#include "ui/message_lines.h"
#include "world/world.h"

int OnlineMode = ONLINE_NONE;
int PlayerConnecting = 0;
uint32_t AllowedCarMask = 0xFFFFFFFFu;
char JoinAddress[16] = {};
char JoinPort[8] = {};
char HostReplyText[128] = {};

int ExecuteHostCommand(const char*, int) { return 0; }
int OdometerReports = 0;
int LoggedInToMaster = 0;
void SendPacketToHost(const void* data, int length) {
  if (OnlinePacketHook) OnlinePacketHook(-3, data, length);
  // Offline and on the host this computer is the host: a join request is
  // answered at once.
  const uint8_t* packet = static_cast<const uint8_t*>(data);
  // Only a packet 3 of at least 68 bytes reaches a join handler; a shorter one goes to
  // HandleGuestPacket like the other types.
  if (OnlineMode == ONLINE_GUEST) SendSinglePacket(0, data, length);
  else if (length >= 68 && packet[0] == 3 && OnlineMode == ONLINE_HOST) HandleOnlineJoinRequest(packet, length, OwnConnIndex);
  else if (length >= 68 && packet[0] == 3) HandleJoinRequest(packet, length, OwnConnIndex);
  else HandleGuestPacket(packet, length, 0);
}
int TrackChanging = 0;

namespace {

uint32_t LastRequest = 0;
int RequestMade = 0;

// A guest asks at most once per 4 seconds.
int RequestPaceAllows() {
  if (OnlineMode != ONLINE_GUEST) return 1;
  const uint32_t now = TimeGetTime();
  // A refused request does not restart the timer, so asking repeatedly does not lengthen the wait.
  // RequestMade lets the first request through whatever the clock shows.
  if (RequestMade && now - LastRequest < 4000) return 0;
  RequestMade = 1;
  LastRequest = now;
  return 1;
}

// A vote is the request number plus one: 1 for end (request 0), 2 for restart (1), 3 for qualify
// (2).
int OwnVote() { return OwnConnIndex >= 0 && OwnConnIndex < ConnectionCount ? Connections[OwnConnIndex].Vote : 0; }

void QueueRequest(int request) {
  const uint8_t packet[4] = {17, (uint8_t)request, 0, 0};
  QueueGamePacket(packet, 4);
}

}  // namespace

int CheckBusyForAction(const char* action) {
  char text[80];
  if (PlayerConnecting) {
    if (action) {
      std::snprintf(text, sizeof text, "Can't %s - a player is connecting", action);
      AddErrorMessage(text);
    }
    return 1;
  }
  if (TrackChanging || HostTrackBusy()) {
    if (action) {
      std::snprintf(text, sizeof text, "Can't %s - changing track", action);
      AddErrorMessage(text);
    }
    return 1;
  }
  return 0;
}

int IsStartBlocked() {
  const Race* race = CurrentRace;
  const World* world = CurrentWorld;
  if (!race || !world || !race->LayoutStartActive) return 0;
  FixedVec start{};
  float heading = 0;
  world->GetStartPosition(&start, &heading, 0);
  for (int i = 0; i < race->SlotCount; ++i) {
    const Car* car = CarInSlot(*race, i);
    if (!car) continue;
    // Widened before subtracting, since two 32-bit positions far apart would overflow. Height is
    // left out of the distance.
    const int64_t dx = (int64_t)car->Position.x - start.x, dy = (int64_t)car->Position.y - start.y;
    const int64_t d = (int64_t)std::sqrt((double)dx * (double)dx + (double)dy * (double)dy);
    // 0x60000 is 6 * 65536, with 65536 units to the metre. A car 3 m and 4 m away along the axes
    // is at 327680, under 393216, and blocks the start.
    if (d < 0x60000) return 1;
  }
  return 0;
}

void RequestJoin() {
  if (IsStartBlocked()) return AddErrorMessage("Could not join : Start is blocked");
  if (!Config::SelectedCar[0]) return AddErrorMessage("No car selected");
  if (CheckBusyForAction("join")) return;
  SendJoinRequest();
}

void RequestSpectate() {
  if (CheckBusyForAction("spectate")) return;
  QueueRequest(7);
}

void RequestLeave() {
  if (OnlineMode != ONLINE_GUEST) return;
  if (Race* race = CurrentRace)
    for (int i = race->SlotCount - 1; i >= 0; --i)
      if (race->Slots[i].Info.Connection == OwnConnIndex) race->RemovePlayer(i);
  SendBye(BYE_LEFT);
}

void RequestEndRace() {
  // A busy refusal comes first and does not use up the guest's 4 seconds; a request dropped
  // because the own vote already matches does.
  if (CheckBusyForAction("end race") || !RequestPaceAllows()) return;
  if (OnlineMode == ONLINE_NONE || OwnVote() != 1) QueueRequest(0);
}

void RequestRestart() {
  if (CheckBusyForAction("start race") || !RequestPaceAllows()) return;
  const Race* race = CurrentRace;
  // With more than one slot in the race and a blocked start, this player is first sent to spectate
  // (request 7). With a single slot the restart is requested at once.
  if (IsStartBlocked() && race && race->SlotCount > 1) {
    SpectateForStart = 1;
    return QueueRequest(7);
  }
  if (OnlineMode == ONLINE_NONE || OwnVote() != 2) QueueRequest(1);
}

void RequestQualify() {
  const Race* race = CurrentRace;
  if (race && race->LayoutStartActive) return AddErrorMessage("Can't qualify - Autocross");
  if (race && race->RaceLength == 0) return AddErrorMessage("Can't qualify - Practice session");
  if (!race || !race->QualifyingLength) return AddErrorMessage("Can't qualify - Not enabled");
  if (CheckBusyForAction("qualify") || !RequestPaceAllows()) return;
  if (OnlineMode == ONLINE_NONE || OwnVote() != 3) QueueRequest(2);
}

int SpectateForStart = 0;
