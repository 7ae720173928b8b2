#include "sound/sound_system.h"

int SoundOn = 0;
int MusicOn = 0;

int MusicPlaying() { return 0; }
void ToggleSound() { SoundOn = !SoundOn; }
void UpdateMusicStream() {}
void ShutdownSound() { SoundOn = 0; }
void SoundShutdown() { ShutdownSound(); }
