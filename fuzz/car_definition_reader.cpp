// A car definition block read into a car, as the built-in blocks are, and
// the setup applied and the car placed when it reads.
#include <cstddef>
#include <cstdint>

#include "frame/binary_file.h"
#include "physics/car.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 65536) return 0;
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(data, (int)size, &reserved, &version);
  Car car;
  car.ReadDefinition(f, version, "PD GTI", 0, 0, 0, nullptr, 0, nullptr, 0, "FUZZ", 0);
  f.Close();
  return 0;
}
