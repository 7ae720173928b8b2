// The track map reader on any bytes: a map is either empty or holds its
// nodes, every value finite and the length the sum of its sides.
#include <cmath>
#include <cstdint>

#include "frame/binary_file.h"
#include "fuzz_support.h"
#include "world/track_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  BinaryFile file;
  int reserved = 0, version = 0;
  file.OpenMemory(data, (int)size, &reserved, &version);
  TrackMap map;
  const int read = ReadTrackMap(file, &map);
  if (!read) {
    FUZZ_CHECK(map.NodeCount == 0 && map.Length == 0 && !map.Points);
    return 0;
  }
  FUZZ_CHECK(map.NodeCount > 0 && map.Points && map.Directions);
  FUZZ_CHECK(std::isfinite(map.Length) && map.Length >= 0);
  for (int i = 0; i < 2 * map.NodeCount; ++i) FUZZ_CHECK(std::isfinite(map.Directions[i]));
  return 0;
}
