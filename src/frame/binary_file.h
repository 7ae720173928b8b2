// STAND-IN until the real binary data file reader and writer lands: only the
// part that the text fields and index lists use, with the same names.
#pragma once
#include <cstdint>
#include <cstdio>

struct Screen;

struct BinaryFile {
  enum { StreamMode = 0, MemoryMode = 1, LoadedMode = 3 };

  int Mode = StreamMode;
  FILE* Stream = nullptr;
  const unsigned char* ReadPtr = nullptr;
  unsigned char* Buffer = nullptr;
  const unsigned char* ReadEnd = nullptr;
  int PastEnd = 0;

  int Open(Screen* screen, const char* path, const char* magic, int* reserved, int* version,
           int readerVersion, int stream);
  int OpenMemory(const void* image, int size, int* reserved, int* version);
  int Create(Screen* screen, const char* path, const char* magic, int reserved, int version);
  int Close();

  int ReadByte();
  int ReadShort();
  int ReadInt();
  int ReadBlock(void* buffer, int n);

  void WriteByte(int value);
  void WriteInt(int value);
  void WriteBytes(const void* buffer, int n);

 private:
  int NextByte();
};
