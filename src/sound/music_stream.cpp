#include "sound/music_stream.h"

#include "platform/audio_device.h"
#include "sound/sound_system.h"

int AllocateMusicWindow() { return 1; }
void FreeMusicWindow() {}
int PlayMusicFile(const char*) { return 0; }
int MusicDecoding() { return 0; }
void UpdateMusicStream() {}

void StopMusic(int stop) {
  if (stop && MusicOn) {
    AudioMusicPlay(0);
    AudioMusicRewind();
    MusicOn = 0;
    if (SoundMode == 2) SoundMode = 1;
  }
}
