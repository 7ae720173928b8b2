// The car's game packets to the host: a type byte, the player id, then the
// body; values little-endian.
#pragma once
#include <cstdint>

#include "net/online_session.h"

inline void PutLittle32(uint8_t* at, int32_t value) {
  const uint32_t v = (uint32_t)value;
  at[0] = (uint8_t)v, at[1] = (uint8_t)(v >> 8), at[2] = (uint8_t)(v >> 16), at[3] = (uint8_t)(v >> 24);
}

// A 4-byte packet: type, player id (or 0), a, b.
inline void QueueShortPacket(int type, int id, int a, int b) {
  const uint8_t packet[4] = {(uint8_t)type, (uint8_t)id, (uint8_t)a, (uint8_t)b};
  QueueGamePacket(packet, 4);
}

inline int IsOnline() { return OnlineMode != ONLINE_NONE; }
