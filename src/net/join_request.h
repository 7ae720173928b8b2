// Players entering the race: the join request (type 3), the player
// information (4) and the player's car (5).
#pragma once
#include <cstdint>

// The host's answer to a join request of a connection: "Race is full",
// "Name is already used", else packet 4 with a new player id.
void HandleJoinRequest(const uint8_t* packet, int length, int conn);
// Block handlers of packets 4 and 5.
void HandlePlayerInfo(const uint8_t* packet, int length, int conn);
void HandlePlayerJoin(const uint8_t* packet, int length, int conn);
// Registers the block handlers built so far.
void InstallGamePacketHandlers();
// This computer's players ask to join: the local human (with its chosen
// car's flags), or the computer driver named by CurrentAIName.
void SendJoinRequest();
