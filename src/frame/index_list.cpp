/*
 * Keeps a list of small index entries in a heap array that the list owns and frees. Count is
 * positive only while Entries holds at least that many entries. Changes that need another size
 * allocate a new array, while removal shrinks Count in place. In a file the list is its count,
 * then four bytes an entry.
 */
#include "frame/index_list.h"

#include <cstring>

#include "frame/binary_file.h"

IndexList::~IndexList() { Free(); }

void IndexList::Free() {
  delete[] Entries;
  Entries = nullptr;
  Count = 0;
}

void IndexList::Assign(const IndexList& other) {
  // Free would otherwise destroy the entries about to be copied.
  if (&other == this) return;
  Free();
  if (other.Count <= 0) return;
  Entries = new IndexEntry[other.Count];
  memcpy(Entries, other.Entries, sizeof(IndexEntry) * (size_t)other.Count);
  Count = other.Count;
}

void IndexList::Append(int index) {
  // An empty list stays empty here.
  if (Count <= 0) return;
  IndexEntry* grown = new IndexEntry[Count + 1];
  memcpy(grown, Entries, sizeof(IndexEntry) * (size_t)Count);
  // New entries start with all eight flag bits set.
  grown[Count] = IndexEntry{(int16_t)index, 255, 0};
  delete[] Entries;
  Entries = grown;
  ++Count;
}

void IndexList::RemoveIndex(int index) {
  for (int i = 0; i < Count; ++i) {
    if (Entries[i].Index != index) continue;
    if (Count == 1) {
      Free();
      return;
    }
    --Count;
    // The last entry fills the gap, so order is not kept: removing 5 from 5, 7, 9 leaves 9, 7.
    Entries[i] = Entries[Count];
  }
}

void IndexList::SwapIndexes(int a, int b) {
  for (int i = 0; i < Count; ++i) {
    // One pass with else, so an entry just changed from a to b is not changed back.
    if (Entries[i].Index == a)
      Entries[i].Index = (int16_t)b;
    else if (Entries[i].Index == b)
      Entries[i].Index = (int16_t)a;
  }
}

// Bit i moves to bit 7 - i: 0x03 becomes 0xC0.
static uint8_t ReverseBits(uint8_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (v & (1 << i)) r |= (uint8_t)(0x80 >> i);
  return r;
}

void IndexList::ReverseFlagBits() {
  for (int i = 0; i < Count; ++i) Entries[i].Flags = ReverseBits(Entries[i].Flags);
}

// Bytes between the read position and the end of the body.
static long BytesLeft(BinaryFile* file) {
  if (file->Mode != BinaryFile::StreamMode) return (long)(file->ReadEnd - file->ReadPtr);
  FILE* f = file->Stream;
  long at = f ? ftell(f) : -1;
  if (at < 0 || fseek(f, 0, SEEK_END) != 0) return 0;
  long end = ftell(f);
  // Puts the read position back, so the caller reads on from where it was.
  fseek(f, at, SEEK_SET);
  return end > at ? end - at : 0;
}

int IndexList::Read(BinaryFile* file, int version) {
  Free();
  int count = file->ReadInt();
  // Checked before allocating: ten bytes left allow at most two entries. A refused count returns 0
  // and leaves the list empty.
  if (count < 0 || (long)count > BytesLeft(file) / 4) return 0;
  if (count > 0) {
    unsigned char* raw = new unsigned char[(size_t)count * 4];
    file->ReadBlock(raw, count * 4);
    Entries = new IndexEntry[count];
    for (int i = 0; i < count; ++i) {
      const unsigned char* e = raw + 4 * i;
      // Joined low byte first, whatever the machine's byte order, to match Write.
      Entries[i] = IndexEntry{(int16_t)(uint16_t)(e[0] | e[1] << 8), e[2], e[3]};
    }
    delete[] raw;
    Count = count;
  }
  // Before version 228 an odd count is followed by one extra short, which must be consumed to keep
  // later reads aligned. Write adds none.
  if (version < 228 && (count & 1)) file->ReadShort();
  return 1;
}

void IndexList::Write(BinaryFile* file) const {
  file->WriteInt(Count);
  for (int i = 0; i < Count; ++i) {
    uint16_t index = (uint16_t)Entries[i].Index;
    unsigned char e[4] = {(unsigned char)index, (unsigned char)(index >> 8), Entries[i].Flags,
                          Entries[i].Zero};
    file->WriteBytes(e, 4);
  }
}
