/*
 * Reads typed values from an open stream, a loaded body or an image owned by the caller, and
 * writes them to a new file. Mode picks the source: in stream mode bytes come from Stream,
 * otherwise from ReadPtr up to ReadEnd. Writes pass through Put, which remembers a failure in
 * WriteFailed, and Close turns that into its result. The opening calls start with Reset, which
 * drops the old pointers, so an open record has to be closed before it is opened again.
 */
#include "frame/binary_file.h"

#include <cstdlib>
#include <cstring>

#include "frame/file_streams.h"
#include "platform/files.h"
#include "platform/message_box.h"

// Failure texts. They are slots of the language table; until that table is
// loaded these are the English texts.
static const char* kCouldNotOpen = "Could not open file :";              // 3a_cnocolon
static const char* kFailedHeaderCheck = "File failed header check :";   // 3a_filenohc
static const char* kLaterVersion = "File was created by a later version :";  // 3a_latervfl
static const char* kCouldNotCreate = "Could not create file :";          // 3a_nocrtfil

// Shows a failure over a screen as "first second" (at most 127 characters).
// Until modal dialogs exist this goes to a message box.
static void ShowFailure(Screen* screen, const char* first, const char* second) {
  if (!screen) return;
  char text[128];
  if (second)
    snprintf(text, sizeof text, "%s %s", first, second);
  else
    snprintf(text, sizeof text, "%s", first);
  MessageBoxA(nullptr, text, "", MB_OK | MB_ICONINFORMATION);
}

// Stands in for the stream of a loaded record, whose file is already closed.
static char LoadedMarker;

// Forgets what the record held without closing a stream or freeing a buffer, so Close releases
// them first and resets last.
void BinaryFile::Reset() {
  Mode = StreamMode;
  Stream = nullptr;
  ReadPtr = nullptr;
  Buffer = nullptr;
  ReadEnd = nullptr;
  PastEnd = 0;
  WriteFailed = 0;
  InPlace = 0;
  Replacement = ReplacingFile{};
}

const char* BinaryFile::OpenStream(Screen*, const char* path, const char* magic, int* reserved,
                                   int* version, int readerVersion) {
  Reset();
  if (reserved) *reserved = 0;
  if (version) *version = 0;
  FILE* f = OpenRegularFile(path);
  if (!f) return kCouldNotOpen;
  Stream = f;
  unsigned char expected[6] = {0, 0, 0, 0, 0, 0};
  // A magic shorter than six characters, or none, leaves zeros here, and the file must then hold
  // zero bytes in those places.
  if (magic) memcpy(expected, magic, strnlen(magic, 6));
  int differs = 0;
  // Past the end of a short file getc gives EOF, which equals no byte value, so such a file is
  // refused like one with a wrong magic.
  for (int i = 0; i < 6; ++i)
    if (getc(f) != expected[i]) differs = 1;
  int r = 0, v = 0;
  if (!differs) {
    r = getc(f);
    v = getc(f);
    // A file that ends inside its header has no version: refuse it as well.
    if (r < 0 || v < 0) {
      differs = 1;
      r = v = 0;
    }
    // Stored before the version check, so the caller learns the version even of a file refused as
    // too new.
    if (reserved) *reserved = r;
    if (version) *version = v;
  }
  const char* failure = differs ? kFailedHeaderCheck : v > readerVersion ? kLaterVersion : nullptr;
  if (failure) {
    fclose(f);
    Stream = nullptr;
  }
  return failure;
}

int BinaryFile::Open(Screen* screen, const char* path, const char* magic, int* reserved,
                     int* version, int readerVersion, int stream) {
  const char* failure = OpenStream(screen, path, magic, reserved, version, readerVersion);
  if (!failure && !stream) {
    FILE* f = Stream;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    unsigned char* body = nullptr;
    size_t length = size >= 8 ? (size_t)(size - 8) : 0;
    // A file of exactly 8 bytes has an empty body. It still asks for one byte, so body is not null
    // and the open succeeds with ReadPtr equal to ReadEnd.
    if (size >= 8 && fseek(f, 8, SEEK_SET) == 0) body = (unsigned char*)malloc(length ? length : 1);
    if (body && fread(body, 1, length, f) != length) {
      free(body);
      body = nullptr;
    }
    fclose(f);
    if (body) {
      Mode = LoadedMode;
      // Tells callers that the open succeeded, nothing more. It must not reach a stdio call, which
      // is why the stream branches of the other methods test Mode first.
      Stream = reinterpret_cast<FILE*>(&LoadedMarker);
      Buffer = body;
      ReadPtr = body;
      ReadEnd = body + length;
    } else {
      Stream = nullptr;
      // A failed seek, a lack of memory and a short read all end here and are reported as a file
      // that could not be opened.
      failure = kCouldNotOpen;
    }
  }
  if (failure) ShowFailure(screen, failure, path);
  return failure ? 0 : 1;
}

// The image is borrowed: it must outlive the reads, and Close does not free it. A short image is
// no error here. With 7 bytes, ReadPtr starts at 6, reserved gets the last byte, version becomes 0
// and PastEnd is set.
int BinaryFile::OpenMemory(const void* image, int size, int* reserved, int* version) {
  Reset();
  Mode = MemoryMode;
  const unsigned char* start = (const unsigned char*)image;
  if (!start || size < 0) size = 0;
  ReadEnd = start + size;
  ReadPtr = start + (size < 6 ? size : 6);
  int r = ReadByte();
  int v = ReadByte();
  if (reserved) *reserved = r;
  if (version) *version = v;
  return v;
}

int BinaryFile::Create(Screen* screen, const char* path, const char* magic, int reserved,
                       int version) {
  Reset();
  if (!magic || strlen(magic) != 6) {
    ShowFailure(screen, "Id length not 6", nullptr);
    return 0;
  }
  BeginReplacingFile(&Replacement, path, "wb");
  Stream = Replacement.File;
  if (!Stream) {
    ShowFailure(screen, kCouldNotCreate, path);
    return 0;
  }
  // A header write that fails does not change the result of 1. It stays in WriteFailed and makes
  // Close abandon the new file.
  Put(magic, 6);
  WriteByte(reserved);
  WriteByte(version);
  return 1;
}

int BinaryFile::CreateInPlace(const char* path, const char* magic, int reserved, int version) {
  Reset();
  if (!magic || strlen(magic) != 6) return 0;
  // This mode empties an existing file at once, whereas Create leaves the old one alone until
  // Close.
  Stream = OpenFile(path, "w+b");
  if (!Stream) return 0;
  InPlace = 1;
  Put(magic, 6);
  WriteByte(reserved);
  WriteByte(version);
  return WriteFailed ? 0 : 1;
}

int BinaryFile::Seek(long offset) {
  // Offsets count from the start of the file, so the body begins at 8. Moving back does not clear
  // PastEnd.
  if (Mode != StreamMode || !Stream || Replacement.File || offset < 0) return 0;
  return fseek(Stream, offset, SEEK_SET) == 0;
}

long BinaryFile::Tell() {
  if (Mode != StreamMode || !Stream || Replacement.File) return -1;
  return ftell(Stream);
}

long BinaryFile::Length() {
  if (Mode != StreamMode || !Stream || Replacement.File) return -1;
  const long here = ftell(Stream);
  // Measuring moves the stream to its end. If the old position cannot be restored the length is
  // withheld, since later reads would start in the wrong place.
  if (here < 0 || fseek(Stream, 0, SEEK_END) != 0) return -1;
  const long length = ftell(Stream);
  return fseek(Stream, here, SEEK_SET) == 0 ? length : -1;
}

int BinaryFile::Flush() {
  if (Mode != StreamMode || !Stream || !InPlace || WriteFailed) return 0;
  if (fflush(Stream) == 0) return 1;
  WriteFailed = 1;
  return 0;
}

int BinaryFile::Close() {
  int result = 0;
  if (Mode == StreamMode && InPlace && Stream) {
    // Every write, the flush and the close must have succeeded.
    const int flushed = fflush(Stream) == 0;
    // Closed in its own statement, so that a failed flush cannot skip it and leave the stream
    // open.
    const int closed = fclose(Stream) == 0;
    result = !WriteFailed && flushed && closed;
  } else if (Mode == StreamMode && Replacement.File) {
    if (WriteFailed) {
      AbandonReplacingFile(&Replacement);
    } else {
      result = FinishReplacingFile(&Replacement);
    }
  } else if (Mode == StreamMode && Stream) {
    fclose(Stream);
    result = 1;
  } else if (Mode == LoadedMode && Buffer) {
    free(Buffer);
    result = 1;
  } else if (Mode == MemoryMode && ReadEnd) {
    result = 1;
  }
  // PastEnd stays readable after the close.
  int pastEnd = PastEnd;
  Reset();
  PastEnd = pastEnd;
  return result;
}

int BinaryFile::NextByte() {
  int c = -1;
  if (Mode == StreamMode) {
    if (Stream && !Replacement.File && !InPlace) c = getc(Stream);
  } else if (ReadPtr && ReadPtr < ReadEnd) {
    c = *ReadPtr++;
  }
  if (c < 0) PastEnd = 1;
  return c;
}

int BinaryFile::ReadByte() {
  int c = NextByte();
  return c >= 0 ? c : Mode == StreamMode ? -1 : 0;
}

uint32_t BinaryFile::ReadLittle(int count) {
  uint32_t value = 0;
  // With too few bytes left the slower loop below takes over, using what is there and filling the
  // rest. If 0x34 is the last byte, a short becomes 0x0034 in memory mode but 0xFF34, which is
  // -204, in stream mode.
  if (Mode != StreamMode && ReadPtr && ReadEnd - ReadPtr >= count) {
    for (int i = 0; i < count; ++i) value |= (uint32_t)ReadPtr[i] << (8 * i);
    ReadPtr += count;
    return value;
  }
  for (int i = 0; i < count; ++i) {
    int c = NextByte();
    uint32_t b = c >= 0 ? (uint32_t)c : Mode == StreamMode ? 0xffu : 0u;
    value |= b << (8 * i);
  }
  return value;
}

int BinaryFile::ReadShort() { return (int16_t)(uint16_t)ReadLittle(2); }

int BinaryFile::ReadInt() { return (int32_t)ReadLittle(4); }

float BinaryFile::ReadFloat() {
  uint32_t bits = ReadLittle(4);
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

int BinaryFile::ReadBytes(void* buffer, int n) {
  unsigned char* out = (unsigned char*)buffer;
  if (!out) return 0;
  // Missing bytes are stored as 0xFF in stream mode and as 0 otherwise, while ReadBlock fills with
  // zeros in each mode.
  for (int i = 0; i < n; ++i) out[i] = (unsigned char)ReadByte();
  return 0;
}

int BinaryFile::ReadBlock(void* buffer, int n) {
  unsigned char* out = (unsigned char*)buffer;
  if (!out || n <= 0) return 0;
  size_t got = 0;
  if (Mode == StreamMode) {
    if (Stream && !Replacement.File) got = fread(out, 1, (size_t)n, Stream);
  } else if (ReadPtr && ReadPtr < ReadEnd) {
    got = (size_t)(ReadEnd - ReadPtr);
    if (got > (size_t)n) got = (size_t)n;
    memcpy(out, ReadPtr, got);
    ReadPtr += got;
  }
  if (got < (size_t)n) {
    memset(out + got, 0, (size_t)n - got);
    PastEnd = 1;
  }
  return (int)got;
}

void BinaryFile::Put(const void* data, size_t n) {
  // After one failure nothing more is written, so the callers need not check each value.
  if (WriteFailed) return;
  if (Mode != StreamMode || (!Replacement.File && !InPlace) || fwrite(data, 1, n, Stream) != n)
    WriteFailed = 1;
}

void BinaryFile::WriteByte(int value) {
  unsigned char b = (unsigned char)value;
  Put(&b, 1);
}

void BinaryFile::WriteShort(int value) {
  unsigned char b[2] = {(unsigned char)value, (unsigned char)((unsigned)value >> 8)};
  Put(b, 2);
}

void BinaryFile::WriteInt(int value) {
  uint32_t v = (uint32_t)value;
  unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                        (unsigned char)(v >> 24)};
  Put(b, 4);
}

void BinaryFile::WriteBytes(const void* buffer, int n) {
  if (n <= 0) return;
  if (!buffer) {
    // Skipping the bytes silently would shift whatever follows them in the file, so a null buffer
    // counts as a failed write.
    WriteFailed = 1;
    return;
  }
  Put(buffer, (size_t)n);
}

void BinaryFile::WriteString(const char* text, int n) {
  if (n <= 0) return;
  // The search stops at n, so a text that fills its field needs no terminating zero.
  size_t length = text ? strnlen(text, (size_t)n) : 0;
  if (length) Put(text, length);
  static const unsigned char zeros[64] = {};
  // Zeros go out in blocks of at most 64: a text of 5 in a field of 100 leaves 95, written as 64
  // and 31.
  for (size_t left = (size_t)n - length; left > 0;) {
    size_t part = left < sizeof zeros ? left : sizeof zeros;
    Put(zeros, part);
    left -= part;
  }
}

void BinaryFile::WritePadding(int n) {
  // A size that is no multiple of 4 is rounded down: 10 writes 8 bytes.
  for (int i = 0; i < n / 4; ++i) WriteInt(0);
}
