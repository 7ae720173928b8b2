// Room checks for readers of counted records: whether count records of size
// bytes can still come from a loaded or memory file (a stream is not checked).
#pragma once
#include <cstdint>

#include "frame/binary_file.h"

inline int64_t FileBytesLeft(const BinaryFile& file) {
  if (file.Mode == BinaryFile::StreamMode) return INT64_MAX;
  return file.ReadPtr && file.ReadPtr < file.ReadEnd ? file.ReadEnd - file.ReadPtr : 0;
}

inline bool FileHasRoom(const BinaryFile& file, int64_t count, int64_t size) {
  return count >= 0 && size >= 0 && (size == 0 || count <= FileBytesLeft(file) / size);
}
