// The local player's changed settings sent to everyone while in a race:
// name and plate (6), driver model (8), side (9), helmet (55) and the
// option flags (26); and their block handlers.
#pragma once
#include <cstdint>

// Block handlers (the player id at byte 1, except 6: the sender's human).
void HandlePlayerName(const uint8_t* packet, int length, int conn);
void HandleDriverModel(const uint8_t* packet, int length, int conn);
void HandleDriverSide(const uint8_t* packet, int length, int conn);
void HandleHelmet(const uint8_t* packet, int length, int conn);
void HandlePlayerFlags(const uint8_t* packet, int length, int conn);
