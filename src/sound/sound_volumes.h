// Volume levels of the music, the interface sounds and the car sounds.
#pragma once

void SetMusicVolume(float level);
void SetInterfaceVolume(float level);
void SetCarSoundVolume(float level);
