/*
 * Mixes a looping stream ring, a looping music ring and one-shot voices into 16-bit stereo, either
 * from the SDL callback or from a direct call in tests. Feed works on local copies of the cursors
 * and publishes them at the end of the block. Changes that must not fall in the middle of a block
 * are made under SDL's device lock, which keeps the callback out; starting a voice and switching a
 * ring on or off use atomics alone. With the test backend there is no device and locking does
 * nothing.
 */
#include "platform/audio_device.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <new>

static SDL_AudioDeviceID Device;
static int TestBackend;
static int Opened;

static int16_t StreamRing[AudioStreamFrames * 2];
static std::atomic<int> StreamCursor;
static std::atomic<int> StreamRunning;
static int StreamHold = 1;  // output frames per stream frame
static int StreamHeld;      // output frames given from the current one

static int16_t MusicRing[AudioMusicFrames * 2];
static std::atomic<int> MusicCursor;
static std::atomic<int> MusicRunning;

struct Voice {
  int16_t* Frames;
  int Count;
  // Otherwise the next frame to play, from 0 up to Count.
  std::atomic<int> Position;  // -1 idle
};
static Voice Voices[AudioVoiceCount];

// Two rings and five voices sum to at most 7 * 32768 in magnitude, which fits an int, so clamping
// once after mixing is enough.
static inline int16_t Clamp16(int v) { return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

static void Feed(int16_t* out, int frames) {
  int s = StreamCursor.load(std::memory_order_relaxed);
  const int streamOn = StreamRunning.load(std::memory_order_acquire);
  int m = MusicCursor.load(std::memory_order_relaxed);
  const int musicOn = MusicRunning.load(std::memory_order_acquire);
  int positions[AudioVoiceCount], started[AudioVoiceCount];
  for (int v = 0; v < AudioVoiceCount; ++v) started[v] = positions[v] = Voices[v].Position.load(std::memory_order_acquire);
  for (int i = 0; i < frames; ++i) {
    int l = 0, r = 0;
    if (streamOn) {
      l += StreamRing[s * 2];
      r += StreamRing[s * 2 + 1];
      // At 11,025 Hz StreamHold is 4, so each stream frame is output four times before the cursor
      // moves. StreamHeld outlives the call, letting a hold continue into the next block.
      if (++StreamHeld >= StreamHold) {
        StreamHeld = 0;
        if (++s == AudioStreamFrames) s = 0;
      }
    }
    if (musicOn) {
      l += MusicRing[m * 2];
      r += MusicRing[m * 2 + 1];
      if (++m == AudioMusicFrames) m = 0;
    }
    for (int v = 0; v < AudioVoiceCount; ++v) {
      int& p = positions[v];
      if (p < 0) continue;
      // A finished voice turns idle on the frame after its last one. If it ends exactly with the
      // block, its position stays at Count until the next feed.
      if (p >= Voices[v].Count) {
        p = -1;
        continue;
      }
      l += Voices[v].Frames[p * 2];
      r += Voices[v].Frames[p * 2 + 1];
      ++p;
    }
    // Without a buffer the cursors and voices still advance as usual.
    if (out) {
      out[i * 2] = Clamp16(l);
      out[i * 2 + 1] = Clamp16(r);
    }
  }
  // A halted source keeps its cursor, so music continues from the same frame.
  if (streamOn) StreamCursor.store(s, std::memory_order_release);
  if (musicOn) MusicCursor.store(m, std::memory_order_release);
  for (int v = 0; v < AudioVoiceCount; ++v) {
    // A voice restarted meanwhile keeps its new position.
    int expected = started[v];
    Voices[v].Position.compare_exchange_strong(expected, positions[v]);
  }
}

// A stereo frame is two 16-bit samples, hence 4 bytes.
static void SDLCALL DeviceFeed(void*, Uint8* stream, int bytes) { Feed((int16_t*)stream, bytes / 4); }

static void Lock() {
  if (Device) SDL_LockAudioDevice(Device);
}
static void Unlock() {
  if (Device) SDL_UnlockAudioDevice(Device);
}

int AudioOpen(const char** failedCall) {
  *failedCall = "";
  if (Opened) return 0;
  for (Voice& v : Voices) v.Position = -1;
  StreamRunning = 0;
  MusicRunning = 0;
  if (TestBackend) {
    Opened = 1;
    return 0;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *failedCall = "SDL_InitSubSystem";
    return 1;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = AudioOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = AudioBufferFrames;
  want.callback = DeviceFeed;
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!Device) {
    *failedCall = "SDL_OpenAudioDevice";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 2;
  }
  Opened = 1;
  // SDL opens a device paused; the callback starts running here.
  SDL_PauseAudioDevice(Device, 0);
  return 0;
}

void AudioClose() {
  if (!Opened) return;
  if (Device) {
    // The audio subsystem stays up for the next open: closing it last would
    // unload the libraries SDL shares with the window.
    SDL_CloseAudioDevice(Device);
    Device = 0;
  }
  Opened = 0;
  StreamRunning = 0;
  MusicRunning = 0;
  // The device is closed by now, so no callback can be reading these frames. Voices must be loaded
  // again after the next open.
  for (int i = 0; i < AudioVoiceCount; ++i) AudioVoiceFree(i);
}

int AudioIsOpen() { return Opened; }

int AudioDeviceAlive() {
  if (!Opened) return 0;
  // Open without a device means the test backend, which counts as alive.
  if (!Device) return 1;
  return SDL_GetAudioDeviceStatus(Device) != SDL_AUDIO_STOPPED;
}

int16_t* AudioStreamRing() { return StreamRing; }

int AudioStreamStart(int rate) {
  // These rates divide 44,100 exactly, giving holds of 4, 2 and 1.
  if (rate != 11025 && rate != 22050 && rate != 44100) return 0;
  Lock();
  memset(StreamRing, 0, sizeof StreamRing);
  StreamCursor = 0;
  StreamHold = AudioOutputRate / rate;
  StreamHeld = 0;
  StreamRunning = 1;
  Unlock();
  return 1;
}

void AudioStreamStop() { StreamRunning = 0; }
int AudioStreamRunning() { return StreamRunning; }
int AudioStreamCursor() { return StreamCursor.load(std::memory_order_acquire); }

int16_t* AudioMusicRing() { return MusicRing; }

void AudioMusicClear() {
  Lock();
  memset(MusicRing, 0, sizeof MusicRing);
  Unlock();
}

void AudioMusicPlay(int on) { MusicRunning = on ? 1 : 0; }

void AudioMusicRewind() {
  // Without the lock, a running feed would overwrite the 0 with its own cursor at the end of its
  // block.
  Lock();
  MusicCursor = 0;
  Unlock();
}

int AudioMusicCursor() { return MusicCursor.load(std::memory_order_acquire); }

int AudioVoiceLoad(int i, const int16_t* frames, int count) {
  if (i < 0 || i >= AudioVoiceCount || count <= 0) return 0;
  int16_t* copy = new (std::nothrow) int16_t[(size_t)count * 2];
  if (!copy) return 0;
  memcpy(copy, frames, (size_t)count * 4);
  Lock();
  // The pointer, count and position change together under the lock. After Unlock no feed can still
  // hold the old frames, so they are deleted outside it, keeping the callback's wait short.
  int16_t* old = Voices[i].Frames;
  Voices[i].Frames = copy;
  Voices[i].Count = count;
  Voices[i].Position = -1;
  Unlock();
  delete[] old;
  return 1;
}

void AudioVoicePlay(int i) {
  if (i < 0 || i >= AudioVoiceCount || !Voices[i].Frames) return;
  // Also restarts a voice that is still playing. No lock is taken, because the feed writes its
  // position back only if this one is unchanged.
  Voices[i].Position.store(0, std::memory_order_release);
}

void AudioVoiceFree(int i) {
  if (i < 0 || i >= AudioVoiceCount) return;
  Lock();
  int16_t* old = Voices[i].Frames;
  Voices[i].Frames = nullptr;
  Voices[i].Count = 0;
  Voices[i].Position = -1;
  Unlock();
  delete[] old;
}

void AudioUseTestBackend(int on) { TestBackend = on; }

void AudioTestSetStreamCursor(int frame) {
  // The remainder of a negative number is negative in C++, so the size is added and reduced again:
  // -1 becomes 28223.
  StreamCursor = ((frame % AudioStreamFrames) + AudioStreamFrames) % AudioStreamFrames;
  StreamHeld = 0;
}

// The mask works because the ring size is a power of two: -1 becomes 65535.
void AudioTestSetMusicCursor(int frame) { MusicCursor = frame & (AudioMusicFrames - 1); }

void AudioTestFeed(int16_t* out, int frames) { Feed(out, frames); }
