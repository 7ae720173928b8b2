#include "net/online_session.h"

#include <cstdio>
#include <cstring>

#include "net/connection.h"
#include "net/ip_clients.h"
#include "net/join_request.h"
#include "net/tcp_packets.h"
#include "race/race.h"
#include "ui/message_lines.h"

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
  if (OnlineMode == ONLINE_GUEST) SendSinglePacket(0, data, length);
  else if (length >= 68 && packet[0] == 3) HandleJoinRequest(packet, length, OwnConnIndex);
  else HandleGuestPacket(packet, length, 0);
}
int CheckBusyForAction(const char* action) {
  if (!PlayerConnecting) return 0;
  if (action) {
    char text[80];
    std::snprintf(text, sizeof text, "Can't %s - a player is connecting", action);
    AddErrorMessage(text);
  }
  return 1;
}
void SendPlayerFlags() {}
void SendPlayerUpdate() {}
void RequestJoin() {}
void RequestSpectate() {}
void RequestLeave() {
  if (OnlineMode != ONLINE_GUEST) return;
  if (Race* race = CurrentRace)
    for (int i = race->SlotCount - 1; i >= 0; --i)
      if (race->Slots[i].Info.Connection == OwnConnIndex) race->RemovePlayer(i);
  SendBye(BYE_LEFT);
}
void RequestEndRace() {
  const uint8_t request[4] = {17, 0, 0, 0};
  QueueGamePacket(request, 4);
}
