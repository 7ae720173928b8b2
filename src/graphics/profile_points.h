// A list of (x, y) points read from a data file; glyphs and car parts read
// their own data after it.
#pragma once
#include <cstdint>

struct BinaryFile;

class ProfilePoints {
 public:
  ProfilePoints() { Init(); }
  virtual ~ProfilePoints() { Free(); }
  ProfilePoints(const ProfilePoints&) = delete;
  ProfilePoints& operator=(const ProfilePoints&) = delete;

  void Init();
  // Reads an int32 count and that many float pairs. A negative count or one
  // larger than the bytes left is refused (0) and the list stays empty.
  int Read(BinaryFile& file);
  void Free();

  int32_t Count;
  float* Points;  // Count (x, y) pairs
};
