// Fuzzes the animation reader: each input is a whole "ZNANIM" file, read for a
// figure of 15 bodies. A loaded animation has that many keys in every pose.
#include <cstring>

#include "frame/binary_file.h"
#include "fuzz_support.h"
#include "graphics/animation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || memcmp(data, "ZNANIM", 6) != 0) return 0;
  BinaryFile file;
  int reserved = 0, version = 0;
  file.OpenMemory(data, (int)size, &reserved, &version);
  Animation a;
  if (version <= AnimationFileVersion && Animation::Read(&a, file, 15, version)) {
    FUZZ_CHECK(a.KeyCount == 15);
    for (int p = 0; p < a.PoseCount; ++p) FUZZ_CHECK(a.Poses[p].Keys != nullptr);
  }
  file.Close();
  return 0;
}
