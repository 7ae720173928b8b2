/*
 * Plays the five short interface sounds by one of two routes. While the stream runs they are
 * queued and added to its float blocks, each entry keeping its position from block to block;
 * otherwise they play on separate voices loaded beforehand from the same samples. A hook, when
 * set, takes over both routes.
 */
#include "sound/interface_sound.h"

#include <cmath>
#include <new>

#include "platform/audio_device.h"
#include "sound/sample_table.h"
#include "sound/sound_stream.h"
#include "sound/sound_system.h"
#include "sound/sound_volumes.h"
#include "ui/message_lines.h"

static void (*SoundHook)(int) = nullptr;

struct QueuedSound {
  float Left, Right;
  int32_t Position;
  const WaveSample* Sample;
};
enum { QueueSize = 8, VoiceLead = 2205 };
static QueuedSound Queue[QueueSize];
static int QueueCount;

void SetInterfaceSoundHook(void (*hook)(int n)) { SoundHook = hook; }

static int Silenced(int n) { return n == 2 && MessageBlockLevel == 2; }

void PlayInterfaceSound(int n) {
  // The hook comes before the tests, so it also receives numbers out of range and sounds that are
  // switched off.
  if (SoundHook) {
    SoundHook(n);
    return;
  }
  if (!SoundIsOn() || n < 0 || n > 4 || Silenced(n)) return;
  if (StreamRunning) {
    QueueInterfaceSound(n);
    return;
  }
  AudioVoicePlay(n);
}

void QueueInterfaceSound(int n) {
  // A ninth sound is dropped while eight are waiting. The volume is fixed on entry, so a later
  // change doesn't affect sounds already queued.
  if (QueueCount >= QueueSize || n < 0 || n > 4 || Silenced(n)) return;
  const WaveSample* s = &Samples[n];
  if (!s->Data) return;
  QueuedSound& q = Queue[QueueCount++];
  q.Left = q.Right = 0.666f * InterfaceVolume;
  q.Position = 0;
  q.Sample = s;
}

int QueuedInterfaceSoundCount() { return QueueCount; }
void ClearInterfaceSoundQueue() { QueueCount = 0; }

void MixQueuedInterfaceSounds(float* block, int frames) {
  for (int i = 0; i < QueueCount;) {
    QueuedSound& q = Queue[i];
    const WaveSample* s = q.Sample;
    // A stereo sample is played by whole frames.
    const int32_t count = s->Stereo ? s->Count & ~1 : s->Count;
    for (int f = 0; f < frames && q.Position < count; ++f) {
      const float l = s->Data[q.Position];
      const float r = s->Stereo ? s->Data[q.Position + 1] : l;
      q.Position += s->Stereo ? 2 : 1;
      block[f * 2] += l * q.Left;
      block[f * 2 + 1] += r * q.Right;
    }
    // The last entry fills the place of a finished one and i stays put, so the moved sound is
    // still mixed in this block. The order of the queue isn't kept.
    if (q.Position >= count)
      Queue[i] = Queue[--QueueCount];
    else
      ++i;
  }
}

// Writes round(volume x value) to both sides of each frame; a stereo sample
// gives the right side from the next value.
static void ConvertSample(int16_t* out, int frames, const WaveSample* s, float volume) {
  const int step = s->Stereo ? 2 : 1;
  for (int f = 0, v = 0; f < frames && v + step - 1 < s->Count; ++f, v += step) {
    out[f * 2] = (int16_t)lrintf(volume * s->Data[v]);
    out[f * 2 + 1] = (int16_t)lrintf(volume * s->Data[v + step - 1]);
  }
}

int CreateInterfaceBuffers() {
  for (int i = 0; i < 5; ++i) {
    const WaveSample* s = &Samples[i];
    if (!s->Data) continue;
    const int frames = s->Stereo ? s->Count / 2 : s->Count;
    // The trailing brackets zero the buffer, which makes the first VoiceLead frames silence. Two
    // values are needed per frame.
    int16_t* buffer = new (std::nothrow) int16_t[(size_t)(frames + VoiceLead) * 2]();
    if (!buffer) {
      SoundWarning("CreateSoundBuffer:S", 1);
      // A sample that fails is only reported; the others are still loaded and the result stays 1.
      continue;
    }
    ConvertSample(buffer + VoiceLead * 2, frames, s, InterfaceVolume);
    if (!AudioVoiceLoad(i, buffer, frames + VoiceLead)) SoundWarning("CreateSoundBuffer:S", 2);
    delete[] buffer;
  }
  return 1;
}

void ReleaseInterfaceBuffers() {
  for (int i = 0; i < 5; ++i) AudioVoiceFree(i);
}
