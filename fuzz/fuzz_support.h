// Shared pieces of the fuzz targets.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/paths.h"

#define FUZZ_CHECK(condition)                                                      \
  do {                                                                             \
    if (!(condition)) {                                                            \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      abort();                                                                     \
    }                                                                              \
  } while (0)

// A program folder of its own below /tmp for one fuzz target; the names given
// are removed with it at exit.
inline void MakeFuzzProgramFolder(const char* prefix, const char* const* names, int count) {
  static std::string made;
  std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
  if (!mkdtemp(pattern.data())) abort();
  made = pattern;
  SetProgramFolder(made);
  static const char* const* kept;
  static int keptCount;
  kept = names, keptCount = count;
  atexit([] {
    for (int i = 0; i < keptCount; ++i) unlink((made + "/" + kept[i]).c_str());
    rmdir(made.c_str());
  });
}

// The input as a file of the program folder.
inline void WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
  FILE* out = fopen(NativePath(name).c_str(), "wb");
  if (!out) abort();
  if (size && fwrite(data, 1, size, out) != size) abort();
  fclose(out);
}
