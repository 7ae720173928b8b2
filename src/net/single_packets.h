// The single packets between the computers that are no part of the blocks:
// chat (the host passes it on, held to the guests' own pace), the host's
// texts, its wrong-way warnings, and the join requests with their online
// rules.
#pragma once
#include <cstdint>

enum { ChatPaceMs = 500 };

// Chat (type 1) from connection conn.
void HandleChat(const uint8_t* packet, int length, int conn);
// A guest: the host's text (43); a text beginning ":" or with byte 139 or
// 155 is a host command.
void HandleHostText(const uint8_t* packet, int length);
// The wrong-way warning (68) of a player: the value stays for the local
// player's car, others get a line.
void HandleWarning(const uint8_t* packet, int length, int conn);
extern int LastHostWarning;       // the value of the last warning for a local player
extern uint32_t LastWarningTime;  // its GameTime
// Host: the online checks of a join request (3) before the race's own.
void HandleOnlineJoinRequest(const uint8_t* packet, int length, int conn);
// A connection's chat pace: its place taken by the last one.
void ChatPaceConnRemoved(int removed, int last);
