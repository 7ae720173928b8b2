/*
 * Reads a counted list of float pairs into one block, setting Points and Count after everything
 * has been read, so a failed read leaves an empty list.
 */
#include "graphics/profile_points.h"

#include <cstdlib>

#include "frame/binary_file.h"

void ProfilePoints::Init() {
  Count = 0;
  Points = nullptr;
}

void ProfilePoints::Free() {
  free(Points);
  Init();
}

int ProfilePoints::Read(BinaryFile& file) {
  Free();
  int count = file.ReadInt();
  if (file.PastEnd || count < 0) return 0;
  // Ten points need 80 bytes left in memory; a stream is held to 1048576 points instead.
  if (file.Mode != BinaryFile::StreamMode) {
    long left = (long)(file.ReadEnd - file.ReadPtr);
    if ((long)count * 8 > left) return 0;
  } else if (count > (1 << 20)) {
    return 0;
  }
  if (count == 0) return 1;
  float* points = (float*)calloc((size_t)count * 2, sizeof(float));
  if (!points) return 0;
  for (int i = 0; i < count * 2; ++i) points[i] = file.ReadFloat();
  if (file.PastEnd) {
    free(points);
    return 0;
  }
  Points = points;
  Count = count;
  return 1;
}
