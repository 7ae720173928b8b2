// Admission of guests by the host. An accepted TCP connection waits in the
// joiner queue while join-phase messages (told apart by their length) check
// its version and passwords and send it the track; after the OK, one guest at
// a time: the UDP hello, the car-data challenge, the move into the connection
// table (packet 32 to everyone), the guest list, the start state piece by
// piece, and its name entering the game as a new user (packet 20).
#pragma once
#include <cstdint>

#include "net/ip_clients.h"

enum { MaxJoiners = 6, MaxMasterJoiners = 6 };
enum { JS_LISTED = 2, JS_GUEST_LIST = 3, JS_PROTECTED = 4, JS_ERROR = 5 };  // JS_NONE, JS_ACCEPTED: net_session.h
enum { HandshakeShort = 12, HandshakeTicket = 20, HandshakeUser = 52 };
enum { JOIN_READY = 0, JOIN_NAME_QUERY = 1, JOIN_PING = 2, JOIN_REQUEST = 3, JOIN_ALIVE = 4, JOIN_WITH_USER = 5 };
enum { ProtocolByte = 29, VersionCode = 20015 };
extern const uint8_t VersionHeader[4];  // release 2, 5, 'V', 2

// The text sent to joining guests: at most 199 characters, zero-padded.
extern char WelcomeText[200];
// Reads the first 199 characters of the welcome text file.
void LoadWelcomeText(const char* path);

extern IPClientInfo Joiners[MaxJoiners];
extern int JoinerCount;

// A master server's announced joiner: user name, ticket and check values.
struct MasterJoiner {
  char UserName[24];
  int32_t Ticket;
  uint16_t Check1, Check2;
};
extern MasterJoiner MasterJoiners[MaxMasterJoiners];

// Host: takes an accepted socket into the queue (or closes it).
void AcceptJoiner(int socket, const NetAddress& peer);
// Host, once a frame from PollConnections: reads the joiners, times them out,
// and kills an admission whose newest table entry fell silent.
void PollJoiners();
void HandleJoinerPacket(int queueIndex, int length, const uint8_t* body);
void RejectJoiner(IPClientInfo& entry, const char* text);
int CheckCanAdd(IPClientInfo& entry);
// The UDP hello of the accepted joiner (4 bytes from its TCP address).
void HandleUdpHello(const uint8_t* data, int n, const NetAddress& from);
// The newcomer's game packets (22 next piece, 24 its name, 44) before it is a
// connection: table entry index, a kind-1 body.
void HandleNewcomerPacket(int index, int length, const uint8_t* body);
// Host, at the step of packet 32: the guest list to the newest entry.
void SendGuestList();
// Host: packet 33 queued, the newest table entry freed, JS_NONE.
void KillJoiner();
// 0 queued, 1 banned, 2 full, 3 loading track, 4 a player connecting, 5 one disconnecting.
int AdmitMasterJoiner(const MasterJoiner& record);

// The car data check: each of the built-in blocks of cars 0..2 with its first
// four bytes replaced by the challenge, through Crc32Block; out[3] is 0.
void ComputeCarDataCRCs(uint32_t challenge, uint32_t out[4]);
int IsCarDataModified();
// 10/8, 172.16/12, 192.168/16, or exactly 127.0.0.1.
int IsPrivateAddress(const char* text);

// The short track name of the loaded world (4 bytes, zero-padded), empty
// without a world; the world loads when it is busy.
void LoadedTrackShortName(char out[4]);
int HostTrackBusy();

// Block handlers: 20 (the new user) and 33 (the new guest failed) at the step,
// on every computer.
void HandleNewUser(const uint8_t* packet, int length, int conn);
void HandleGuestFailed(const uint8_t* packet, int length, int conn);
// Frees every joiner (the network closes).
void ClearJoiners();
