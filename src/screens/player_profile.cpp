#include "screens/player_profile.h"

// The profile keeps its defaults until the front end reads and writes profile files.
void PlayerProfile::SetDefaultSkins() {}
void PlayerProfile::SetRegionalDefaults() {}
int PlayerProfile::Load(int resetOnFailure) {
  if (resetOnFailure) SetDefaultSkins();
  return 0;
}
int PlayerProfile::Save() { return 0; }
