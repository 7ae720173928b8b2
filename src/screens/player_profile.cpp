#include "screens/player_profile.h"

#include "physics/car_tables.h"

namespace {
PlayerCarRecord CarRecords[CAR_COUNT] = {};
}

// The profile keeps its defaults until the front end reads and writes profile files.
void PlayerProfile::SetDefaultSkins() {}
void PlayerProfile::SetRegionalDefaults() {}
int PlayerProfile::Load(int resetOnFailure) {
  if (resetOnFailure) SetDefaultSkins();
  return 0;
}
int PlayerProfile::Save() { return 0; }

PlayerCarRecord* PlayerProfile::GetCarRecordByName(const char* carCode) {
  const int index = carCode ? FindCarCode(carCode) : -1;
  return index < 0 ? nullptr : &CarRecords[index];
}

int PlayerProfile::GetPlayerFlags(int) { return 0; }
