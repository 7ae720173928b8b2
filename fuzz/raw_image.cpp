// Feeds arbitrary bytes to the ".raw" image reader: the first byte chooses
// how the rest is split into a colour file and an alpha file of one picture,
// and the picture's suffix.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/raw_images.h"
#include "platform/files.h"
#include "platform/paths.h"

static void WriteFile(const char* path, const uint8_t* data, size_t size) {
  FILE* f = OpenFile(path, "wb");
  if (!f) return;
  fwrite(data, 1, size, f);
  fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    char folder[] = "/tmp/kivora_fuzz_raw_XXXXXX";
    if (!mkdtemp(folder)) return 0;
    SetProgramFolder(folder);
    CreateDirectoryA("data");
    CreateDirectoryA("data\\pic");
    ready = true;
  }
  if (size < 1) return 0;
  static const char* const suffixes[] = {"", "ATEST", "ALP15", "ALPHA", "ALP24"};
  const char* suffix = suffixes[data[0] % 5];
  size_t split = size > 1 ? (size - 1) * ((data[0] >> 3) & 15) / 15 : 0;
  DeleteFileA("data\\pic\\f.raw");
  std::string alphaPath = std::string("data\\pic\\f") + suffix + ".raw";
  DeleteFileA(alphaPath.c_str());
  if (data[0] & 0x80 || !suffix[0]) WriteFile("data\\pic\\f.raw", data + 1, suffix[0] ? split : size - 1);
  if (suffix[0]) WriteFile(alphaPath.c_str(), data + 1 + split, size - 1 - split);
  uint8_t* pixels = nullptr;
  int side = 0, kind = 0, test = 0, alp24 = 0;
  uint8_t average[4];
  if (LoadRawImage(&pixels, alphaPath.c_str(), &side, &kind, &test, &alp24, 64, data[0] & 4, average) == 0) {
    if (side < 1 || side > 64) __builtin_trap();
    FreeRawImage(pixels);
  }
  return 0;
}
