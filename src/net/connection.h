// The computers of a game session: one connection each, this computer's own
// among them, each with the ring of its game packet blocks in sequence.
#pragma once
#include <cstdint>

enum { MaxConnections = 24, RingSize = 8192 };

struct Connection {
  uint8_t UCID;  // 1..255, unique in the game
  uint8_t Leaving;
  uint8_t Removed;
  uint8_t NumToForward;
  int32_t Vote;      // 0 none, 1 end, 2 restart, 3 qualify
  int32_t VoteTime;  // steps left, also its display time
  int32_t Lag;       // blocks received and not yet used
  uint8_t LagReport;
  uint8_t Spare[3];
  uint8_t SetupSent, Ready, TrackLoaded, Admin;
  uint32_t BlocksReceived;  // the sequence number of the next block of this connection
  int32_t RingRead, RingWrite;
  char Name[32];     // player name (24 bytes, markup) followed by the number plate (8)
  uint16_t TheirLag, OurLag, SequenceOffset;
  uint8_t CarPresent;
  uint8_t Marked;
  int32_t MasterUserId;
  uint32_t MasterKeepAlive;
  uint32_t LastSkinNotice;
  char UserName[24];  // the master-server user name
  // The ring: entries of a length byte and the block's bytes; a length of 0
  // is a run of empty blocks whose count is the next byte.
  int32_t RingUsed;       // bytes held
  int32_t LastEmptyRun;   // ring index of the count byte of a run at the write end, -1 none
  uint8_t Ring[RingSize];
};

extern Connection Connections[MaxConnections];
extern int ConnectionCount;  // connections in use, packed from index 0
extern int OwnConnIndex;     // this computer's own connection

// Clears every connection's marker.
void ClearConnMarks();
