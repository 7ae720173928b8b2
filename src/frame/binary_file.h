// Reader and writer of the data files that begin with a six-character magic:
// 6 magic characters, a reserved byte (written as 0), the format version byte,
// then the body of the owning format. Values are little-endian and unpadded.
//
// Success of an open or create is told by Stream: set after success, null
// after failure. Reads never fail: a read beyond the end sets the sticky
// PastEnd and yields, for each missing byte, the end-of-file value -1 in
// stream mode (so a short, int or float there is made of 0xFF bytes) and 0
// in memory and loaded mode. Format readers check PastEnd with their own
// counts and report damage in their own words.
#pragma once
#include <cstdint>
#include <cstdio>

#include "frame/replace_file.h"

struct Screen;

struct BinaryFile {
  enum { StreamMode = 0, MemoryMode = 1, LoadedMode = 3 };

  int Mode = StreamMode;
  // The open stream in stream mode. After a loaded open it stays set (to a
  // marker that is not a stream) although the file is already closed.
  FILE* Stream = nullptr;
  const unsigned char* ReadPtr = nullptr;  // next byte in memory and loaded mode
  unsigned char* Buffer = nullptr;         // the loaded body, freed by Close
  const unsigned char* ReadEnd = nullptr;  // end of the body or image
  int PastEnd = 0;      // a read wanted bytes beyond the end (until the next open)
  int WriteFailed = 0;  // a write to a created file failed (Close then keeps the old file)
  int InPlace = 0;      // written by CreateInPlace
  ReplacingFile Replacement;  // the file beside a created one, which Close puts in its place

  // Opens and checks a file; with stream non-zero it stays in stream mode at
  // offset 8, otherwise the body is loaded and the file closed. A failure is
  // shown over the screen as the failure text, a blank and the path; with no
  // screen nothing is shown. 1 on success.
  int Open(Screen* screen, const char* path, const char* magic, int* reserved, int* version,
           int readerVersion, int stream);
  // The opening checks alone: null on success (stream at offset 8) or the
  // failure text. A file whose version is above readerVersion is refused.
  const char* OpenStream(Screen* screen, const char* path, const char* magic, int* reserved,
                         int* version, int readerVersion);
  // Memory mode over a whole file image of size bytes: reads bytes 6 and 7 into
  // reserved and version and returns the version; the caller checks magic and
  // version. Nothing outside the image is ever read.
  int OpenMemory(const void* image, int size, int* reserved, int* version);
  // Starts writing a file: the data go to a file beside it, which Close puts in
  // its place. Writes the header. 1 on success.
  int Create(Screen* screen, const char* path, const char* magic, int reserved, int version);
  // Starts writing the file itself, with no file beside it: what is written
  // stays even when the program ends before Close (a recording). Writes the
  // header. 1 on success.
  int CreateInPlace(const char* path, const char* magic, int reserved, int version);
  // Stream mode (reading or writing in place): moves to a byte offset, 1 on
  // success; the offset now, and the length of the file; -1 when not open.
  int Seek(long offset);
  long Tell();
  long Length();
  // Writing in place: what was written reaches the file now. 1 on success.
  int Flush();
  // Ends any open record. After Create, 1 only when every write, the flush and
  // the rename succeeded; otherwise the old file stays as it was. 0 when
  // nothing was open.
  int Close();

  int ReadByte();    // 0..255
  int ReadShort();   // sign-extended
  int ReadInt();
  float ReadFloat();
  int ReadBytes(void* buffer, int n);  // one byte at a time; returns 0
  int ReadBlock(void* buffer, int n);  // at once; returns the bytes read (the rest is zeroed)

  void WriteByte(int value);
  void WriteShort(int value);
  void WriteInt(int value);  // floats go through it by their bits
  void WriteBytes(const void* buffer, int n);
  // Exactly n bytes: the text, then zeros; a text of n or more characters is
  // cut at n bytes with no terminating zero.
  void WriteString(const char* text, int n);
  void WritePadding(int n);  // n / 4 zero ints

 private:
  void Reset();
  int NextByte();  // -1 at the end, in every mode
  uint32_t ReadLittle(int count);
  void Put(const void* data, size_t n);
};
