// Game packets 56 (a player's four strategy bytes) and 69 (the live brake
// balance and anti-roll bars of a player's car), held to their ranges.
#pragma once
#include <cstdint>

void InstallCarSettingsHandlers();
void HandleStrategyPacket(const uint8_t* packet, int length, int conn);
void HandleLiveSettingsPacket(const uint8_t* packet, int length, int conn);
