/*
 * Turns volume settings into linear factors; each step up multiplies the factor by 1.15.
 */
#include "sound/sound_volumes.h"

#include <cmath>

float CarSoundVolume = 0.0f;
float InterfaceVolume = 0.0f;
float MusicVolume = 0.0f;

// A setting of 0 gives about 0.061, not silence.
float VolumeFactor(float setting) { return (float)(std::pow(1.15, (double)setting) * 0.06109855); }
void SetCarSoundVolume(float setting) { CarSoundVolume = VolumeFactor(setting); }
void SetInterfaceVolume(float setting) { InterfaceVolume = VolumeFactor(setting); }
void SetMusicVolume(float setting) { MusicVolume = VolumeFactor(setting); }
