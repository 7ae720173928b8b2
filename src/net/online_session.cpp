#include "net/online_session.h"

#include "net/connection.h"

int OnlineMode = ONLINE_NONE;
uint32_t AllowedCarMask = 0xFFFFFFFFu;
char JoinAddress[16] = {};
char JoinPort[8] = {};
char HostReplyText[128] = {};
void (*OnlinePacketHook)(int index, const void* data, int length) = nullptr;

int ExecuteHostCommand(const char*, int) { return 0; }
void SendPacketToConn(int index, const void* data, int length) {
  if (OnlinePacketHook) OnlinePacketHook(index, data, length);
}
int OdometerReports = 0;
int LoggedInToMaster = 0;
void SendPacketToHost(const void* data, int length) {
  if (OnlinePacketHook) OnlinePacketHook(-3, data, length);
}
int CheckBusyForAction(const char*) { return 0; }
void SendPlayerFlags() {}
void SendPlayerUpdate() {}
void RequestJoin() {}
void RequestSpectate() {}
void RequestLeave() {}
void SendAIJoinRequest() {}
