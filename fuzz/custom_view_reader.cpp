// The custom views body at the version of the image's header: whatever the
// bytes, the values read lie within the view page's ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/binary_file.h"
#include "screens/custom_views.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 256) return 0;
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(data, (int)size, &reserved, &version);
  CustomViewValues v{};
  v.DrawLook = -1;
  ReadCustomViewBody(f, version, &v);
  CustomViewValues held = v;
  HoldCustomViewRanges(&held);
  if (memcmp(&held, &v, sizeof v) != 0) __builtin_trap();
  f.Close();
  return 0;
}
