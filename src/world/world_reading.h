// Checks shared by the readers of track world files: counts are weighed
// against the bytes the loaded file has left before anything is allocated.
#pragma once
#include <cstdint>

#include "frame/binary_file.h"

// Bytes left in a loaded or memory file; a stream counts as unbounded.
inline int64_t WorldBytesLeft(const BinaryFile& file) {
  if (file.Mode == BinaryFile::StreamMode || !file.ReadPtr) return INT64_MAX;
  return file.ReadEnd - file.ReadPtr;
}

// True when count records of size bytes each can still be read.
inline bool WorldCountFits(const BinaryFile& file, int64_t count, int64_t size) {
  return count >= 0 && count * size <= WorldBytesLeft(file) && !file.PastEnd;
}

// A fixed name field: n bytes read, the last forced to a terminator.
inline void ReadWorldName(BinaryFile& file, char* name, int n) {
  file.ReadBytes(name, n);
  name[n - 1] = 0;
}
