// The player's profile file "data\misc\%s.ply" and the per-car records it keeps.
#pragma once
#include <cstdint>

// What the profile keeps for one car (52 bytes); the engine file chosen for
// the car is a text at byte 20, empty for the car's default engine.
struct PlayerCarRecord {
  uint8_t Lead[20];
  char EngineName[32];
};
static_assert(sizeof(PlayerCarRecord) == 52, "record layout");

namespace PlayerProfile {
void SetDefaultSkins();
void SetRegionalDefaults();
int Load(int resetOnFailure);
int Save();
// The record of a car by its three-letter code (case-insensitive); null for
// an unknown code.
PlayerCarRecord* GetCarRecordByName(const char* carCode);
// The player's option bits for a car with (1) or without an H-pattern shifter
// (no options are kept yet: 0).
int GetPlayerFlags(int hShifter);
}  // namespace PlayerProfile
