// 16-bit PCM WAV files: the reader (44,100 Hz, or 22,050 Hz doubled on
// reading; mono or stereo, optionally mixed down; optionally padded for
// looping) and the writer (44,100 Hz).
#pragma once
#include <cstdint>

struct Screen;

struct WavData {
  int16_t* Values;  // owned: delete[]
  int32_t Count;    // values (frames x channels kept)
  int Stereo;       // 1 for a two-channel file kept as stereo
};

// Reads path into out. Failures are shown over owner as "%s ^L%s" with the
// path (error lines without an owner) and leave out empty; 1 on success.
// A wave of no values fails without a message.
int LoadWav(Screen* owner, const char* path, int mixDown, int maximum, int loopPad, WavData* out);
// Writes frames x channels values; 1 on success, else "Could not create file :".
int WriteWav(Screen* owner, const char* path, int frames, int channels, const int16_t* values);
