// Fuzzes the WAV reader: each input is a whole file, read with every mix-down
// and loop-padding choice. A loaded wave holds what the counts promise.
#include "fuzz_support.h"
#include "sound/wav_file.h"

static volatile int ValueSink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"input.wav"};
  static int made = (MakeFuzzProgramFolder("kivora_fuzz_wav", kNames, 1), 1);
  (void)made;
  WriteFuzzInput("input.wav", data, size);
  const char* path = "input.wav";
  for (int choice = 0; choice < 4; ++choice) {
    WavData w{};
    const int mixDown = choice & 1, loopPad = choice >> 1;
    if (LoadWav(nullptr, path, mixDown, 1 << 20, loopPad, &w)) {
      FUZZ_CHECK(w.Values != nullptr && w.Count > 0 && w.Count <= (1 << 20));
      FUZZ_CHECK(!w.Stereo || (w.Count % 2 == 0 && !mixDown));
      // Every value is read, so a count past the samples meets the sanitizer.
      int sum = 0;
      for (int i = 0; i < w.Count; ++i) sum += w.Values[i];
      ValueSink = sum;
    } else {
      FUZZ_CHECK(w.Values == nullptr && w.Count == 0);
    }
    delete[] w.Values;
  }
  return 0;
}
