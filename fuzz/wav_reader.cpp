// Fuzzes the WAV reader: each input is a whole file, read with every mix-down
// and loop-padding choice. A loaded wave holds what the counts promise.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "sound/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kivora_fuzz_wav_" + std::to_string(getpid()) + ".wav";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  for (int choice = 0; choice < 4; ++choice) {
    WavData w{};
    const int mixDown = choice & 1, loopPad = choice >> 1;
    if (LoadWav(nullptr, path.c_str(), mixDown, 1 << 20, loopPad, &w)) {
      FUZZ_CHECK(w.Values != nullptr && w.Count > 0 && w.Count <= (1 << 20));
      FUZZ_CHECK(!w.Stereo || (w.Count % 2 == 0 && !mixDown));
      volatile int sum = 0;
      for (int i = 0; i < w.Count; ++i) sum += w.Values[i];
    } else {
      FUZZ_CHECK(w.Values == nullptr && w.Count == 0);
    }
    delete[] w.Values;
  }
  return 0;
}
