// The setup body of setup files and car definitions, at the version that
// the image's header gives.
#include <cstddef>
#include <cstdint>

#include "frame/binary_file.h"
#include "physics/car_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 4096) return 0;
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(data, (int)size, &reserved, &version);
  CarSetup s{};
  if (CarSetup::Read(&s, &f, version)) {
    CarSetup clamped = s;
    CarSetup::Clamp(&clamped);
    if (!CarSetup::Equals(&s, &clamped)) __builtin_trap();  // a read setup is already clamped
  }
  f.Close();
  return 0;
}
