// The sound device: one output at 44,100 Hz, 16-bit stereo, whose feed mixes
// what the sound code leaves in three places: the stream ring (28,224 frames,
// each held for 4, 2 or 1 output frames at 11,025, 22,050 or 44,100 Hz), the
// music ring (65,536 frames) and five one-shot interface voices. Each ring has
// one writer (the main thread) and one reader (the feed); cursors are the
// frame the feed reads next. A test backend replaces the device: nothing
// plays and tests move the cursors.
#pragma once
#include <cstdint>

enum {
  AudioOutputRate = 44100,
  AudioBufferFrames = 1024,
  AudioStreamFrames = 28224,
  AudioMusicFrames = 65536,
  AudioVoiceCount = 5,
};

// Opens the device; 0 on success, else a non-zero code with the failing
// call's name in failedCall.
int AudioOpen(const char** failedCall);
void AudioClose();
int AudioIsOpen();
// 1 while the opened device still plays (0 once it was removed).
int AudioDeviceAlive();

// The stream ring: stereo frames, written ahead of the cursor.
int16_t* AudioStreamRing();
// Clears the ring, sets the cursor to 0 and the rate (11,025, 22,050 or
// 44,100), and starts it looping. 0 on a rate the layer does not take.
int AudioStreamStart(int rate);
void AudioStreamStop();
int AudioStreamRunning();
int AudioStreamCursor();

// The music ring, likewise at 44,100 Hz.
int16_t* AudioMusicRing();
void AudioMusicClear();
void AudioMusicPlay(int on);  // continue or halt at the cursor
void AudioMusicRewind();      // cursor to frame 0
int AudioMusicCursor();

// Interface voice i holds a copy of frames (stereo); Play starts it once from
// its beginning.
int AudioVoiceLoad(int i, const int16_t* frames, int count);
void AudioVoicePlay(int i);
void AudioVoiceFree(int i);

// The test backend: opening always succeeds and nothing is heard.
void AudioUseTestBackend(int on);
void AudioTestSetStreamCursor(int frame);
void AudioTestSetMusicCursor(int frame);
// Runs the feed for a number of output frames into out (stereo), as the
// device would; out may be null.
void AudioTestFeed(int16_t* out, int frames);
