// Fixed-size text fields written into binary data files.
#include <cstring>
#include <vector>

#include "frame/binary_file.h"
#include "frame/text_helpers.h"

static void WriteZeros(BinaryFile* file, int n) {
  static const char kZeros[256] = {};
  // Larger counts go out in blocks of 256: 600 zeros are written as 256, 256 and 88.
  for (; n > 0; n -= (int)sizeof kZeros)
    file->WriteBytes(kZeros, n < (int)sizeof kZeros ? n : (int)sizeof kZeros);
}

void WriteFixedString(BinaryFile* file, const char* text, int n) {
  if (n <= 0) return;
  // The length stops at n - 1, so at least one zero follows the text; a null text gives a field of
  // zeros.
  int length = (int)strnlen(text ? text : "", (size_t)(n - 1));
  file->WriteBytes(text, length);
  WriteZeros(file, n - length);
}

void WriteTextPlain(BinaryFile* file, const char* text, int n) {
  if (n <= 0) return;
  // Filled with zeros first, because StripColourCodes writes just one zero after the text while
  // all n bytes go to the file.
  std::vector<char> field((size_t)n, 0);
  StripColourCodes(field.data(), text, n);
  file->WriteBytes(field.data(), n);
}
