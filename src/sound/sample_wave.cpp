/*
 * Moves samples between WAV files and a slot's float array, keeping the 16-bit scale on both
 * sides.
 */
#include "sound/sample_wave.h"

#include <cmath>
#include <new>
#include <vector>

#include "physics/engine.h"
#include "sound/wav_file.h"

int SampleLoadWave(SampleSlot* slot, Screen* owner, const char* path, int maximum, int loopPad) {
  WavData w;
  if (!LoadWav(owner, path, 1, maximum, loopPad, &w)) return 0;
  float* data = new (std::nothrow) float[(size_t)w.Count];
  if (!data) {
    delete[] w.Values;
    return 0;
  }
  for (int i = 0; i < w.Count; ++i) data[i] = (float)w.Values[i];
  delete[] w.Values;
  // The old samples go only after reading and allocation have both succeeded.
  slot->Free();
  slot->Data = data;
  slot->Count = w.Count;
  return 1;
}

int SampleSaveWave(const SampleSlot* slot, Screen* owner, const char* path) {
  std::vector<int16_t> values((size_t)(slot->Data ? slot->Count : 0));
  for (size_t i = 0; i < values.size(); ++i) {
    // NaN and infinities become 0; the clamp keeps 40000.0 at 32767, where the bare cast would
    // wrap.
    const float v = std::isfinite(slot->Data[i]) ? slot->Data[i] : 0.0f;
    values[i] = (int16_t)lrintf(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
  }
  return WriteWav(owner, path, (int)values.size(), 1, values.data());
}
