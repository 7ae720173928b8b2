// Who may send what in a block. A type from the host acts only in the
// host's block; a packet naming a player acts only on players of the
// connection whose block it is in (the host's may name anyone). Every
// computer applies the rule to the same blocks, so they stay in step.
#pragma once
#include <cstdint>

enum { HostConnection = 0 };

// 1 when the packet (type first, length checked by the caller) may act as
// part of connection conn's block.
int MaySendInBlock(const uint8_t* packet, int length, int conn);
// Whether a type is the host's only, and the byte of the player id it names
// (0 none).
int IsHostOnlyType(int type);
int PlayerIdOffset(int type);
