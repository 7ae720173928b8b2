// Fuzzes the Ogg Vorbis front end: each input is a whole music file, taken as
// the read window; the headers are read and the stream decoded into the
// music ring until it ends. Nothing is written outside the ring.
#include <cstring>

#include "fuzz_support.h"
#include "sound/ogg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 17)) return 0;
  static int16_t ring[4096 * 2];
  static OggDecoder d;
  d.Volume = 1.0f;
  d.MoreData = 0;
  int consumed = 0;
  if (OggOpenStream(&d, data, (int)size, &consumed)) {
    int at = consumed, write = 0;
    for (int step = 0; step < 20000 && d.Ok; ++step) {
      FUZZ_CHECK(at <= (int)size);
      int used = 0;
      OggDecode(&d, data + at, (int)size - at, &used, ring, 4096, &write, 1024);
      at += used;
      FUZZ_CHECK(write >= 0 && write < 4096);
    }
  }
  OggClose(&d);
  return 0;
}
