// The remote-control link: one outside program at a time (the controller)
// follows the simulator over UDP and steers it. Every packet is a fixed-size
// record that starts with a three-letter id and a zero byte; packets are told
// apart by their length first and their id second. Little-endian throughout.
#pragma once
#include <cstdint>

struct RaceResult;

// 0 closed, 1 waiting for the controller's TSI packet, 2 connected. Message
// lines are copied to the controller only in state 2.
extern int TesselState;
// Flags byte of the accepted TSI packet.
extern uint8_t TesselFlags;
// The configured port of the link, as text ("0" keeps it closed).
extern char TesselPort[8];

// Steps of 10 ms the game clock makes while stopped (the controller's STP).
extern int PendingClockSteps;
// "MP Speedup Opt " from before the controller first changed it (-1: not
// changed); the configuration keeps it.
extern int KeptSpeedupOption;

enum {
  TESSEL_REPORTS = 1,      // race reports and the periodic node/lap or car report
  TESSEL_RELIABLE = 2,     // resend queue and acknowledgements
  TESSEL_CHAT_SENDER = 4,  // players' chat lines with their sender (MSS)
  TESSEL_QUIET = 8,        // no warnings about bad packets
  TESSEL_KEEP_ALIVE = 16,  // an ACK after 20 s without a reply
  TESSEL_CAR_INFO = 32,    // the periodic report as MCI instead of NLP
};

namespace Tessel {
enum { QueueSize = 64, MaxPacket = 256, ProtocolVersion = 2 };

// (Re)opens the socket on the configured port and waits for a controller;
// 0 on failure (one message line).
int Initialise();
// Closes the link: state 0.
void Shutdown();
// Once a frame: the state report, the periodic report, time-outs, resends
// and every datagram waiting.
void Poll();
// 1 while connected and the controller asked for race reports.
int IsReporting();

// To the controller (nothing unless connected).
void Send(const void* data, int size);
// An 8-byte packet: the id and one 32-bit value.
void SendSmall(const char* id, int32_t value);
// The sequence number into the packet's last two bytes, and with reliable
// delivery the packet queued until acknowledged.
void SendReliable(void* data, int size);

// Reports (each sent only while IsReporting(), callers need not test).
void SendResult(const RaceResult& result, int slot, int position);
void SendLap(const char* userName, int slot, int32_t time);
// point: the timing line crossed, 2..4 (SP1..SP3).
void SendSplit(int slot, int point, int32_t time);
void SendNewPlayer(int index);
void SendNewConn(int index);
void SendNodeLap();
void SendCarInfo();
void SendRaceOrder(const uint8_t* gridOrder, int count);
void SendMultiInfo(int online);
void SendVoteNotify(int action, int connection);
void SendVoteCancel();
void SendVoteAction(int action);
void SendPlayerLeft(int slot, int staysInList);
void SendConnLeft(int index, int connectionsLeft);
void SendPlayerRenamed(int connection, const char* formerName, const char* newName, int playerId);
void SendPlayersCleared();
void SendSessionEnd();
void SendRaceStart();
// The 28-byte state record (STA).
void BuildState(uint8_t* out28);

// Tests watch the packets: while set, every packet sent to the controller
// also goes to the hook.
void SetSendHook(void (*hook)(const void* data, int size));
}  // namespace Tessel
