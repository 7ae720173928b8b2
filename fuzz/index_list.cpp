// Index lists read from any bytes: counts are refused, never trusted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/binary_file.h"
#include "frame/index_list.h"

// Builds an in-memory file from a fixed eight-byte header and the input, then reads up to eight
// lists in a row, editing a copy of each, until one is refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string image = std::string("KVOTST\0\0", 8) + std::string((const char*)data + 1, size - 1);
  BinaryFile file;
  int reserved = 0, version = 0;
  file.OpenMemory(image.data(), (int)image.size(), &reserved, &version);
  // A first byte of 31 gives 220 + 15 = 235, the highest version tried.
  int readVersion = 220 + data[0] % 16;  // old and current layouts
  for (int i = 0; i < 8; ++i) {
    IndexList list;
    if (!list.Read(&file, readVersion)) break;
    IndexList copy;
    copy.Assign(list);
    copy.ReverseFlagBits();
    copy.SwapIndexes(1, 2);
    copy.RemoveIndex(1);
    copy.Append(3);
  }
  file.Close();
  return 0;
}
