// Fuzzes the help-section search and the text block read behind it. The
// input's first line is the key, the rest the help file. A found section
// gives at most 20 lines, each ended inside its 128 bytes; the search never
// reads past the end.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "screens/help_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = (const char*)data;
  const char* newline = (const char*)memchr(bytes, '\n', size);
  const size_t keyLength = newline ? (size_t)(newline - bytes) : size;
  if (keyLength > 64) return 0;
  const std::string key(bytes, strnlen(bytes, keyLength));
  const size_t bodyStart = newline ? keyLength + 1 : size;
  FILE* f = fmemopen(nullptr, size - bodyStart + 1, "w+b");
  if (!f) return 0;
  if (size > bodyStart) fwrite(bytes + bodyStart, 1, size - bodyStart, f);
  rewind(f);
  TextBlock text;
  text.Clear();
  if (FindHelpSection(f, key.c_str())) {
    text.Read(f, nullptr, TextBlock::LineSize);
    FUZZ_CHECK(text.LineCount() <= TextBlock::LineTotal);
    for (const auto& line : text.Lines) FUZZ_CHECK(strnlen(line, TextBlock::LineSize) < TextBlock::LineSize);
  } else {
    FUZZ_CHECK(text.LineCount() == 0);
  }
  fclose(f);
  return 0;
}
