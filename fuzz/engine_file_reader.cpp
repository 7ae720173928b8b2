// An engine file read into an engine, parameters and sound, as the car reads
// its engine sound from "data\engine\%s.eng".
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/binary_file.h"
#include "physics/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(data, (int)size, &reserved, &version);
  // The magic and the version are the caller's checks, as LoadFile makes them.
  if (size < 8 || std::memcmp(data, "KVOENG", 6) != 0 || version > Engine::FileVersion) {
    f.Close();
    return 0;
  }
  Engine e;
  e.Init();
  e.Reset();
  e.Read(&f, version, &e, (size & 1) != 0);
  f.Close();
  e.Free();
  return 0;
}
