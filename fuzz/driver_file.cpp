// Driver files from any bytes: read or refused, never beyond the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "race/ai_driver.h"

// Puts the six magic bytes in front of the input, so the fuzzer need not find them itself, writes
// the result as fuzz.drv and accepts only 0 or 1 from the loader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const names[] = {"fuzz.drv"};
  static bool made = false;
  if (!made) {
    MakeFuzzProgramFolder("kivora_fuzz_drv", names, 1);
    made = true;
  }
  if (size > 4096) return 0;
  const std::string image = std::string("ZNDRVR", 6) + std::string((const char*)data, size);
  WriteFuzzInput("fuzz.drv", (const uint8_t*)image.data(), image.size());
  const int result = LoadDriverFile(nullptr, "fuzz.drv");
  FUZZ_CHECK(result == 0 || result == 1);
  return 0;
}
