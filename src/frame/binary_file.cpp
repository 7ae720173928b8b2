// STAND-IN until the real binary data file reader and writer lands.
#include "frame/binary_file.h"

#include <cstring>

#include "platform/files.h"

int BinaryFile::Open(Screen*, const char* path, const char* magic, int* reserved, int* version,
                     int readerVersion, int stream) {
  Mode = StreamMode;
  PastEnd = 0;
  Stream = OpenFile(path, "rb");
  if (!Stream) return 0;
  unsigned char head[6] = {};
  for (int i = 0; i < 6; ++i) head[i] = (unsigned char)ReadByte();
  *reserved = ReadByte();
  *version = ReadByte();
  if (memcmp(head, magic, 6) != 0 || *version > readerVersion) {
    Close();
    return 0;
  }
  if (stream) return 1;
  fseek(Stream, 0, SEEK_END);
  long size = ftell(Stream) - 8;
  fseek(Stream, 8, SEEK_SET);
  Buffer = new unsigned char[size > 0 ? size : 1];
  size_t got = fread(Buffer, 1, size > 0 ? (size_t)size : 0, Stream);
  fclose(Stream);
  Mode = LoadedMode;
  ReadPtr = Buffer;
  ReadEnd = Buffer + got;
  return 1;
}

int BinaryFile::OpenMemory(const void* image, int size, int* reserved, int* version) {
  Mode = MemoryMode;
  Stream = nullptr;
  Buffer = nullptr;
  PastEnd = 0;
  ReadPtr = (const unsigned char*)image + 6;
  ReadEnd = (const unsigned char*)image + size;
  *reserved = ReadByte();
  *version = ReadByte();
  return *version;
}

int BinaryFile::Create(Screen*, const char* path, const char* magic, int reserved, int version) {
  Mode = StreamMode;
  PastEnd = 0;
  if (strlen(magic) != 6) return 0;
  Stream = OpenFile(path, "wb");
  if (!Stream) return 0;
  WriteBytes(magic, 6);
  WriteByte(reserved);
  WriteByte(version);
  return 1;
}

int BinaryFile::Close() {
  int ok = 1;
  if (Mode == StreamMode && Stream) ok = fclose(Stream) == 0;
  delete[] Buffer;
  Buffer = nullptr;
  Stream = nullptr;
  ReadPtr = ReadEnd = nullptr;
  return ok;
}

int BinaryFile::NextByte() {
  if (Mode == StreamMode) {
    int c = Stream ? getc(Stream) : EOF;
    if (c == EOF) PastEnd = 1;
    return c;
  }
  if (ReadPtr >= ReadEnd) {
    PastEnd = 1;
    return 0;
  }
  return *ReadPtr++;
}

int BinaryFile::ReadByte() { return NextByte(); }

int BinaryFile::ReadShort() {
  uint32_t lo = (uint32_t)NextByte() & 0xff, hi = (uint32_t)NextByte() & 0xff;
  return (int16_t)(uint16_t)(lo | hi << 8);
}

int BinaryFile::ReadInt() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= ((uint32_t)NextByte() & 0xff) << (8 * i);
  return (int32_t)v;
}

int BinaryFile::ReadBlock(void* buffer, int n) {
  unsigned char* out = (unsigned char*)buffer;
  if (Mode == StreamMode) {
    size_t got = Stream ? fread(out, 1, (size_t)n, Stream) : 0;
    if ((int)got < n) {
      PastEnd = 1;
      memset(out + got, 0, (size_t)n - got);
    }
    return (int)got;
  }
  int have = (int)(ReadEnd - ReadPtr);
  int take = n < have ? n : have;
  memcpy(out, ReadPtr, (size_t)take);
  ReadPtr += take;
  if (take < n) {
    PastEnd = 1;
    memset(out + take, 0, (size_t)(n - take));
  }
  return take;
}

void BinaryFile::WriteByte(int value) {
  unsigned char b = (unsigned char)value;
  WriteBytes(&b, 1);
}

void BinaryFile::WriteInt(int value) {
  uint32_t v = (uint32_t)value;
  unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                        (unsigned char)(v >> 24)};
  WriteBytes(b, 4);
}

void BinaryFile::WriteBytes(const void* buffer, int n) {
  if (Stream && n > 0) fwrite(buffer, 1, (size_t)n, Stream);
}
