/*
 * Streams one Ogg file at a time through a read window and the decoder into a looping ring of
 * sound. PlayMusicFile needs the window from AllocateMusicWindow; it fills it, reads the headers
 * and starts the ring. UpdateMusicStream decodes whenever the play cursor enters another segment,
 * while RefillMusicWindow separately brings in more of the file. BytesRead against FileSize tells
 * both the decoder and the refill whether the file has more to give.
 */
#include "sound/music_stream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "frame/config_keys.h"
#include "platform/audio_device.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sound/ogg_decoder.h"
#include "sound/sound_system.h"
#include "sound/sound_volumes.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

// Refilling is allowed in the last 8,192 bytes of the window and decoding pauses in the last
// 1,024. RefillPast must stay below WaitPast, or a paused decoder could wait for a refill that is
// refused.
enum { WindowBytes = 131072, WaitPast = 130048, RefillPast = 122880, SegmentFrames = 4096 };

static uint8_t* Window;
static int WindowFill, WindowPos;
static FILE* MusicFile;
static long FileSize, BytesRead;
static int Decoding;
static int WriteIndex, RefillTarget;
static OggDecoder Decoder;

int AllocateMusicWindow() {
  if (!Window) Window = new (std::nothrow) uint8_t[WindowBytes];
  return Window != nullptr;
}

void FreeMusicWindow() {
  StopMusic(0);
  delete[] Window;
  Window = nullptr;
}

int MusicDecoding() { return Decoding; }
int MusicTrackOpen() { return MusicFile != nullptr; }

static void CloseTrack() {
  if (MusicFile) fclose(MusicFile);
  MusicFile = nullptr;
  OggClose(&Decoder);
  Decoding = 0;
}

void StopMusic(int stop) {
  CloseTrack();
  if (stop && MusicOn) {
    AudioMusicPlay(0);
    AudioMusicRewind();
    MusicOn = 0;
    if (SoundMode == 2) SoundMode = 1;
  }
}

static int ReadIntoWindow() {
  const long want = WindowBytes - WindowFill;
  const size_t got = fread(Window + WindowFill, 1, (size_t)want, MusicFile);
  WindowFill += (int)got;
  BytesRead += (long)got;
  Decoder.MoreData = BytesRead < FileSize;
  return (int)got;
}

int PlayMusicFile(const char* name) {
  if (!SoundIsOn() || !Window) return 0;
  if (!IsPlainFileName(name)) return 0;  // names come from the channel file
  char path[160];
  snprintf(path, sizeof path, "%sdata\\ogg\\%s.ogg", Config::MusicPath, name);
  FILE* f = OpenFile(path, "rb");
  if (!f) {
    AddMessageLatin("Could not open file :", name, &TextPalette.LightRed);
    return 0;
  }
  // The old track is closed only after the new file has opened, so a missing file does not
  // interrupt it. It must also happen before MusicFile is replaced, because CloseTrack closes
  // whatever that holds.
  StopMusic(0);
  if (!MusicOn) {
    if (SoundMode == 1) {
      WriteIndex = RefillTarget = 0;
      SoundMode = 2;
      AudioMusicClear();
    }
    AudioMusicRewind();
    AudioMusicPlay(1);
    MusicOn = 1;
  }
  MusicFile = f;
  fseek(f, 0, SEEK_END);
  FileSize = ftell(f);
  rewind(f);
  BytesRead = 0;
  WindowFill = WindowPos = 0;
  ReadIntoWindow();
  // Set before the headers are read: OggOpenStream clears the decoder but carries Volume and
  // MoreData over.
  Decoder.Volume = MusicVolume;
  int consumed = 0;
  if (!OggOpenStream(&Decoder, Window, WindowFill, &consumed)) {
    AddMessageLatin("Error initialising :", path, &TextPalette.LightRed);
    CloseTrack();
    StopMusic(1);
    return 0;
  }
  WindowPos = consumed;
  Decoding = 1;
  return 1;
}

// Moves the unread bytes to the window's start and reads more behind them.
void RefillMusicWindow() {
  if (!MusicFile || !Decoder.Ok || BytesRead >= FileSize || WindowPos <= RefillPast) return;
  // With WindowPos at 124,000 in a full window, 7,072 unread bytes move to the front and up to
  // 124,000 new ones follow.
  memmove(Window, Window + WindowPos, (size_t)(WindowFill - WindowPos));
  WindowFill -= WindowPos;
  WindowPos = 0;
  ReadIntoWindow();
}

int MusicDecoderOk() { return Decoder.Ok; }

static void MusicRefill() {
  if (!MusicFile || !Decoding) return;
  const int more = BytesRead < FileSize;
  if (more && WindowPos > WaitPast) return;
  Decoder.Volume = MusicVolume;  // a changed volume applies to what is decoded next
  int16_t* ring = AudioMusicRing();
  for (;;) {
    // Frames from the write index forward to the target, across the ring's end; the mask needs a
    // ring length that is a power of two. A target of 0 and a write index 4,096 before the end
    // give 4,096.
    const int space = (RefillTarget - WriteIndex) & (AudioMusicFrames - 1);
    if (space < 1024) break;
    int consumed = 0;
    const int wanted = Decoder.HeaderState;
    OggDecode(&Decoder, Window + WindowPos, WindowFill - WindowPos, &consumed, ring, AudioMusicFrames, &WriteIndex,
              space);
    WindowPos += consumed;
    if (!Decoder.Ok) break;
    if (more && WindowPos > WaitPast) break;
    // No page and no bytes left in the window: wait for its refill.
    if (wanted == 0 && consumed == 0 && Decoder.HeaderState == 0) break;
  }
  if (!Decoder.Ok) Decoding = 0;
}

void UpdateMusicStream() {
  if (!SoundIsOn() || !MusicOn) return;
  // Rounds the cursor down to its segment: 9,000 becomes 8,192. Decoding fills up to that point,
  // behind the cursor, so it is heard after the ring has wrapped.
  const int segment = (AudioMusicCursor() / SegmentFrames) * SegmentFrames;
  if (segment == RefillTarget) return;
  RefillTarget = segment;
  MusicRefill();
}
