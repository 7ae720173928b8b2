#include "sound/sound_volumes.h"

#include <cmath>

// The mixer reads these factors; the interface and car sounds follow
// 1.15^level x 0.0611.
static float MusicLevel = 10.0f;
static float InterfaceFactor = 0.0f;
static float CarSoundFactor = 0.0f;

void SetMusicVolume(float level) { MusicLevel = level; }
void SetInterfaceVolume(float level) { InterfaceFactor = std::pow(1.15f, level) * 0.0611f; }
void SetCarSoundVolume(float level) { CarSoundFactor = std::pow(1.15f, level) * 0.0611f; }
