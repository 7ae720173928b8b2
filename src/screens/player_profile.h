// The player's profile file "data\misc\%s.ply".
#pragma once

namespace PlayerProfile {
void SetDefaultSkins();
void SetRegionalDefaults();
int Load(int resetOnFailure);
int Save();
}  // namespace PlayerProfile
