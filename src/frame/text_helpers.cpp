#include "frame/text_helpers.h"

char* StripColourCodes(char* destination, const char* text, int n) {
  if (n <= 0) return destination;
  char* out = destination;
  char* last = destination + n - 1;  // room for the terminating zero
  const unsigned char* c = (const unsigned char*)text;
  while (c && *c && out < last) {
    if (*c == '^' && c[1]) {
      unsigned char k = c[1];
      if ((k >= '0' && k <= '7') || k == '9') {
        c += 2;
        continue;
      }
      if (last - out < 2) break;
      if (k == '8' || k == ':') {
        *out++ = '^';
        *out++ = 'L';
      } else {
        *out++ = '^';
        *out++ = (char)k;
      }
      c += 2;
      continue;
    }
    if (*c == '^') {  // caret at the very end
      ++c;
      continue;
    }
    *out++ = (char)*c++;
  }
  *out = 0;
  return out;
}
