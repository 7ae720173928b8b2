// The volume settings ("CAR_V ", "BEEPS ", "MUSIC ", 0 to 20) as factors:
// 1.15 to the power of the setting times 0.06109855, so 20 gives 1.0.
#pragma once

extern float CarSoundVolume;
extern float InterfaceVolume;
extern float MusicVolume;

float VolumeFactor(float setting);
void SetCarSoundVolume(float setting);
void SetInterfaceVolume(float setting);
void SetMusicVolume(float setting);
