// A guest's way into a host's game: the join-phase exchange (handshakes,
// password, track information and loading, OK, UDP hello, car-data
// challenge, guest list), the race and network session made, the start state
// received, and the wait until blocks of every connection arrive. One state a
// frame; any failure leaves a text and tears the join down.
#pragma once
#include <cstdint>

struct GuestJoin {
  int State;       // 0 idle .. 25 waiting for the first messages
  int Cancel;      // set by a failure: the next frame tears the join down
  int Done;        // the join finished: the game runs
  uint32_t FrameTime, StateTime;
  int OwnIndex;    // from the guest list
  uint32_t HelloTime, AliveTime;
  int ChallengeArrived;
  uint32_t WaitUntil;  // the ready handshake waits until then
  int Slot;            // connect slot, -1 none
  char Address[16], Port[8], Password[16];
  char HostName[32];
  char Track[32];
  int Config, Reversed, Scheme, HostMaster, DownloadFlags;
  char Welcome[9][65];
  int WelcomeShown;
  int TimeSynced;
  char Error[64];  // the failure's text
  char Progress[48];
};
extern GuestJoin Join;

// From state 0: a LAN address (private, else "You must enter a valid local
// network IP address") with its port and the password to answer with.
int StartJoin(const char* address, const char* port, const char* password);
// Once a frame: the current state's step. 1 while joining, 0 when done
// (Join.Done) or failed (Join.Error, torn down).
int JoinFrame(uint32_t now);
// The guest's join-phase bodies from the host (index 0), by the join state.
void HandleJoinMessage(int index, int length, const uint8_t* body);
void HandleJoinPacket(int index, int length, const uint8_t* body);
void HandleJoinStatePacket(int index, int length, const uint8_t* body);
void SendNextRequest();
void SendOwnName(int ucid);
// A host text while joining: shown as the join's failure.
void AbortJoin(const char* text);
// The handshake bytes a guest sends (12, 20 or 52 of them by kind).
int BuildHandshake(uint8_t* out52, int kind, uint32_t answer);
struct IPClientInfo;
// The connect thread's first handshake (kind 5, the LAN join with user name).
int SendJoinHandshake(IPClientInfo& entry, int kind);
// The own connection's name: player name (24) and plate (8).
void OwnConnectionName(char out[32]);
