// A list of 16-bit object indices with a flag byte each, allocated exactly to
// size: kept per path node and per placed object of a track.
#pragma once
#include <cstdint>

struct BinaryFile;

struct IndexEntry {  // 4 bytes, the same in memory and in files
  int16_t Index;
  uint8_t Flags;  // 255 for a newly appended entry
  uint8_t Zero;
};

struct IndexList {
  int Count = 0;
  IndexEntry* Entries = nullptr;  // Count entries, null when empty; owned

  IndexList() = default;
  ~IndexList();
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;

  void Assign(const IndexList& other);
  // Adds {index, 255, 0} at the end; an empty list stays empty.
  void Append(int index);
  // Removes each entry of that index by moving the last entry into its place
  // (the moved entry is not examined again); the only entry frees the list.
  void RemoveIndex(int index);
  void SwapIndexes(int a, int b);
  void ReverseFlagBits();
  // Reads a count and that many entries; files of version below 228 follow an
  // odd count with a 16-bit value that is skipped. The list must be empty.
  // Returns 0, leaving the list empty, for a negative count or one that needs
  // more bytes than the file has left.
  int Read(BinaryFile* file, int version);
  // Writes the count and the entries in the current layout.
  void Write(BinaryFile* file) const;

 private:
  void Free();
};
