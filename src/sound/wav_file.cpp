/*
 * Reads and writes 16-bit PCM WAV files. LoadWav checks the header, walks the chunks to the data,
 * works out the output size, and only then allocates, reads, mixes down and doubles the rate.
 * WriteWav emits a fixed 44-byte header and the values through a replacing file. Numbers pass
 * through byte-wise helpers in both directions, so the host's byte order does not matter.
 */
#include "sound/wav_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "frame/replace_file.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"

static void ShowWavFailure(Screen* owner, const char* text, const char* path) {
  if (owner)
    ShowMessageLatin(owner, text, path);
  else
    AddMessageLatin(text, path, &TextPalette.LightRed);
}

// The top byte is widened to unsigned before its shift; as an int, a byte of 128 or more would
// overflow.
static uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
static uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// The common failure exit of LoadWav: closes the file, reports unless text is null, and empties
// out. It knows nothing of the raw and result buffers, so those must be deleted before the call.
static int Fail(FILE* f, Screen* owner, const char* text, const char* path, WavData* out) {
  if (f) fclose(f);
  if (text) ShowWavFailure(owner, text, path);
  delete[] out->Values;
  *out = WavData{};
  return 0;
}

int LoadWav(Screen* owner, const char* path, int mixDown, int maximum, int loopPad, WavData* out) {
  *out = WavData{};
  static const char* kReadError = "Error reading file :";
  static const char* kCorrupted = "File is corrupted :";
  FILE* f = OpenFile(path, "rb");
  if (!f) return Fail(nullptr, owner, "Could not open file :", path, out);
  if (fseek(f, 0, SEEK_END) != 0) return Fail(f, owner, kReadError, path, out);
  const long fileSize = ftell(f);
  // 44 bytes are the least possible: the 36 read below plus the 8-byte head of the data chunk. A
  // failed ftell, -1, ends here too.
  if (fileSize <= 43) return Fail(f, owner, "File is too short :", path, out);
  rewind(f);
  uint8_t h[36];
  if (fread(h, 1, 36, f) != 36) return Fail(f, owner, kReadError, path, out);
  if (memcmp(h, "RIFF", 4) || memcmp(h + 8, "WAVE", 4) || memcmp(h + 12, "fmt ", 4))
    return Fail(f, owner, "File failed header check :", path, out);
  // The RIFF size leaves out its own first 8 bytes, so a file of 1044 bytes must store 1036. Extra
  // bytes at the end fail this test.
  if ((int64_t)U32(h + 4) + 8 != fileSize) return Fail(f, owner, kCorrupted, path, out);
  const uint32_t fmtSize = U32(h + 16);
  if (U16(h + 20) != 1 || fmtSize < 16) return Fail(f, owner, "Wave does not appear to be PCM :", path, out);
  const int channels = U16(h + 22);
  if (channels != 1 && channels != 2) return Fail(f, owner, "Wave is neither mono nor stereo :", path, out);
  const uint32_t rate = U32(h + 24);
  if (rate != 44100 && rate != 22050) return Fail(f, owner, "Sample rate is not supported :", path, out);
  if (U16(h + 34) != 16) return Fail(f, owner, "Wave is not 16-bit :", path, out);
  const int blockAlign = U16(h + 32);
  if (blockAlign != channels * 2) return Fail(f, owner, kCorrupted, path, out);
  // h already holds the first 16 bytes of the format chunk; a size of 18 leaves 2 to skip.
  if (fmtSize > 16 && fseek(f, (long)(fmtSize - 16), SEEK_CUR) != 0) return Fail(f, owner, kReadError, path, out);
  uint32_t dataSize = 0;
  // Skips other chunks until "data" turns up. The end of each is compared with the file size
  // because fseek itself may move past the end without failing.
  for (;;) {
    uint8_t c[8];
    if (fread(c, 1, 8, f) != 8) return Fail(f, owner, kReadError, path, out);
    if (!memcmp(c, "data", 4)) {
      dataSize = U32(c + 4);
      break;
    }
    const long at = ftell(f);
    if (at < 0 || (int64_t)at + U32(c + 4) > fileSize || fseek(f, (long)U32(c + 4), SEEK_CUR) != 0)
      return Fail(f, owner, kReadError, path, out);
  }
  // Whole frames only; doubling works on frames.
  const int64_t frames = dataSize / (uint32_t)blockAlign;
  const int keepStereo = channels == 2 && !mixDown;
  const int outChannels = keepStereo ? 2 : 1;
  const int doubled = rate == 22050;
  int64_t outFrames = frames;
  // Doubling puts a midpoint after each frame. The last frame has a successor only when looping,
  // so 100 frames become 200 with padding and 199 without.
  if (doubled && frames) outFrames = loopPad ? 2 * frames : 2 * frames - 1;
  const int64_t values = outFrames * outChannels;
  // The limit applies to values after mix-down and doubling, so a frame kept as stereo counts
  // twice.
  if (values > maximum) return Fail(f, owner, "Wave is too long :", path, out);
  if (values == 0) return Fail(f, owner, nullptr, path, out);
  const long at = ftell(f);
  // The header's data size is held against the real file before memory is taken for it.
  if (at < 0 || (int64_t)at + frames * blockAlign > fileSize) return Fail(f, owner, kReadError, path, out);
  int16_t* raw = new (std::nothrow) int16_t[(size_t)(frames * channels)];
  int16_t* result = new (std::nothrow) int16_t[(size_t)values];
  if (!raw || !result) {
    delete[] raw;
    delete[] result;
    return Fail(f, owner, kReadError, path, out);
  }
  if (fread(raw, (size_t)blockAlign, (size_t)frames, f) != (size_t)frames) {
    delete[] raw;
    delete[] result;
    return Fail(f, owner, kReadError, path, out);
  }
  fclose(f);
  // Converts from little-endian in place; each value is read in full before it is overwritten.
  for (int64_t i = 0; i < frames * channels; ++i) {
    const uint8_t* p = (const uint8_t*)&raw[i];
    raw[i] = (int16_t)U16(p);
  }
  // Mix-down in place: frame i becomes (left + right) >> 1.
  if (channels == 2 && !keepStereo)
    for (int64_t i = 0; i < frames; ++i) raw[i] = (int16_t)((raw[i * 2] + raw[i * 2 + 1]) >> 1);
  if (!doubled) {
    memcpy(result, raw, (size_t)values * 2);
  } else {
    for (int64_t i = 0; i < frames; ++i) {
      // The frame to average with: the following one, or for the last frame the first when
      // looping, and -1 for none.
      const int64_t next = i + 1 < frames ? i + 1 : (loopPad ? 0 : -1);
      for (int c = 0; c < outChannels; ++c) {
        const int v = raw[i * outChannels + c];
        result[i * 2 * outChannels + c] = (int16_t)v;
        // Frames 100 and 201 give 100, 150, 201, and with loop padding a final 150 leading back to
        // 100.
        if (next >= 0) result[(i * 2 + 1) * outChannels + c] = (int16_t)((v + raw[next * outChannels + c]) >> 1);
      }
    }
  }
  delete[] raw;
  out->Values = result;
  out->Count = (int32_t)values;
  out->Stereo = keepStereo;
  return 1;
}

static void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
static void PutU16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

int WriteWav(Screen* owner, const char* path, int frames, int channels, const int16_t* values) {
  // A failed save leaves the old file as it was.
  ReplacingFile out;
  BeginReplacingFile(&out, path, "wb");
  FILE* f = out.File;
  if (!f) {
    ShowWavFailure(owner, "Could not create file :", path);
    return 0;
  }
  const uint32_t dataBytes = (uint32_t)frames * (uint32_t)channels * 2;
  uint8_t h[44];
  memcpy(h, "RIFF", 4);
  // 36 is the header without its first 8 bytes. Ten mono frames make 20 data bytes, a field of 56
  // and a file of 64, which satisfies the size check in LoadWav.
  PutU32(h + 4, dataBytes + 36);
  memcpy(h + 8, "WAVEfmt ", 8);
  PutU32(h + 16, 16);
  PutU16(h + 20, 1);
  PutU16(h + 22, (uint16_t)channels);
  PutU32(h + 24, 44100);
  PutU32(h + 28, 88200u * (uint32_t)channels);
  PutU16(h + 32, (uint16_t)(2 * channels));
  PutU16(h + 34, 16);
  memcpy(h + 36, "data", 4);
  PutU32(h + 40, dataBytes);
  int ok = fwrite(h, 1, 44, f) == 44;
  const size_t n = (size_t)frames * (size_t)channels;
  // Stops at the first failed write; ok then selects abandoning over finishing below.
  for (size_t i = 0; ok && i < n; ++i) {
    uint8_t b[2];
    PutU16(b, (uint16_t)values[i]);
    ok = fwrite(b, 1, 2, f) == 2;
  }
  if (!ok)
    AbandonReplacingFile(&out);
  else
    ok = FinishReplacingFile(&out);
  // Finishing can fail as well, so the message waits until its result is known.
  if (!ok) ShowWavFailure(owner, "Could not create file :", path);
  return ok;
}
