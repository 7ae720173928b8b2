#include "net/online_session.h"

#include <cstring>

#include "net/connection.h"
#include "net/ip_clients.h"
#include "net/join_request.h"

int OnlineMode = ONLINE_NONE;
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
}
int CheckBusyForAction(const char*) { return 0; }
void SendPlayerFlags() {}
void SendPlayerUpdate() {}
void RequestJoin() {}
void RequestSpectate() {}
void RequestLeave() {}
void RequestEndRace() {
  const uint8_t request[4] = {17, 0, 0, 0};
  QueueGamePacket(request, 4);
}
void SendAIJoinRequest() {}
