/*
 * Turns Ogg Vorbis bytes into 16-bit stereo frames, one small step per call. OggOpenStream reads
 * the three headers; OggDecode then moves through HeaderState, from page to packet to PCM, back to
 * packets while the page has some and to a new page when it has none. Ok drops to 0 on failure and
 * also at the normal end of the stream. OggClose must run before the same decoder is opened again,
 * since opening clears the structure without freeing what it holds.
 */
#include "sound/ogg_decoder.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/colours.h"
#include "ui/message_lines.h"

enum { FeedBytes = 4096 };

static void OggFail(OggDecoder* d, const char* text) {
  AddMessage(text, &TextPalette.LightRed, -1);
  d->Ok = 0;
}

// Feeds up to 4,096 bytes from the window; the bytes fed.
static int Feed(OggDecoder* d, const uint8_t* window, int size, int* at) {
  // With 131,072 bytes in the window and 130,000 already fed, this gives the last 1,072.
  int n = size - *at;
  if (n > FeedBytes) n = FeedBytes;
  if (n <= 0) return 0;
  char* buffer = ogg_sync_buffer(&d->Sync, n);
  memcpy(buffer, window + *at, (size_t)n);
  ogg_sync_wrote(&d->Sync, n);
  *at += n;
  return n;
}

int OggOpenStream(OggDecoder* d, const uint8_t* window, int size, int* consumed) {
  const float volume = d->Volume;
  const int more = d->MoreData;
  memset(d, 0, sizeof *d);
  d->Volume = volume;
  d->MoreData = more;
  int at = 0;
  *consumed = 0;
  ogg_sync_init(&d->Sync);
  // Each bit is set as soon as its parts exist, so that OggClose frees the right ones even when a
  // later header fails.
  d->Initialised = 1;
  const int fed = Feed(d, window, size, &at);
  *consumed = at;
  if (ogg_sync_pageout(&d->Sync, &d->Page) != 1) {
    // A full 4,096 bytes without a page at the start means the data is not Ogg; fewer means that
    // the window ran out first.
    OggFail(d, fed >= FeedBytes ? "OGG: Input does not appear to be an Ogg bitstream" : "OGG: Run out of data");
    return 0;
  }
  ogg_stream_init(&d->Stream, ogg_page_serialno(&d->Page));
  vorbis_info_init(&d->Info);
  vorbis_comment_init(&d->Comment);
  d->Initialised |= 2;
  if (ogg_stream_pagein(&d->Stream, &d->Page) < 0) {
    OggFail(d, "OGG: Error reading first page of Ogg bitstream data");
    return 0;
  }
  if (ogg_stream_packetout(&d->Stream, &d->Packet) != 1) {
    OggFail(d, "OGG: Error reading initial header packet");
    return 0;
  }
  if (vorbis_synthesis_headerin(&d->Info, &d->Comment, &d->Packet) < 0) {
    OggFail(d, "OGG: This Ogg bitstream does not contain Vorbis audio data");
    return 0;
  }
  int headers = 0;
  while (headers < 2) {
    int result = ogg_sync_pageout(&d->Sync, &d->Page);
    if (result == 0) {
      if (!Feed(d, window, size, &at)) {
        *consumed = at;
        OggFail(d, "OGG: End of file before finding all Vorbis headers");
        return 0;
      }
      continue;
    }
    if (result < 0) continue;
    ogg_stream_pagein(&d->Stream, &d->Page);
    // The two remaining headers may share a page or spread over several, so packets are drained
    // before another page is requested.
    while (headers < 2) {
      result = ogg_stream_packetout(&d->Stream, &d->Packet);
      if (result == 0) break;
      if (result < 0 || vorbis_synthesis_headerin(&d->Info, &d->Comment, &d->Packet) < 0) {
        *consumed = at;
        OggFail(d, "OGG: Corrupt secondary header");
        return 0;
      }
      ++headers;
    }
  }
  *consumed = at;
  for (int i = 0; i < d->Comment.comments; ++i) {
    char line[256];
    snprintf(line, sizeof line, "OGG: %.240s", d->Comment.user_comments[i]);
    AddMessage(line, &TextPalette.LightGrey, -1);
  }
  // OggDecode divides by the channel count, so a stream without channels must be refused here.
  if (d->Info.channels < 1 || vorbis_synthesis_init(&d->Dsp, &d->Info) != 0) {
    OggFail(d, "OGG: Corrupt secondary header");
    return 0;
  }
  vorbis_block_init(&d->Dsp, &d->Block);
  d->Initialised |= 4;
  d->HeaderState = 0;
  d->Ok = 1;
  return 1;
}

int OggDecode(OggDecoder* d, const uint8_t* window, int size, int* consumed, int16_t* ring, int ringFrames,
              int* writeIndex, int maxFrames) {
  *consumed = 0;
  if (!d->Ok) return 0;
  int at = 0;
  switch (d->HeaderState) {
    case 0: {
      int result;
      while ((result = ogg_sync_pageout(&d->Sync, &d->Page)) != 1) {
        if (result < 0) continue;  // a gap: the next page follows
        if (!Feed(d, window, size, &at)) {
          *consumed = at;
          // An empty window is the end of the stream only when the file has nothing left either.
          if (d->MoreData) return 0;  // waits for the window refill
          d->EndOfStream = 1;
          d->Ok = 0;
          return 0;
        }
      }
      *consumed = at;
      ogg_stream_pagein(&d->Stream, &d->Page);
      d->HeaderState = 1;
      return 0;
    }
    case 1: {
      const int result = ogg_stream_packetout(&d->Stream, &d->Packet);
      if (result == 0) {
        if (ogg_page_eos(&d->Page)) {
          d->EndOfStream = 1;
          d->Ok = 0;
        } else {
          d->HeaderState = 0;
        }
        return 0;
      }
      // A damaged packet is passed over: it adds no samples, so the PCM step finds nothing and
      // goes back for the next packet.
      if (result > 0 && vorbis_synthesis(&d->Block, &d->Packet) == 0) vorbis_synthesis_blockin(&d->Dsp, &d->Block);
      d->HeaderState = 2;
      return 0;
    }
    default: {
      float** pcm;
      int frames = vorbis_synthesis_pcmout(&d->Dsp, &pcm);
      if (frames <= 0) {
        d->HeaderState = 1;
        return 0;
      }
      const int channels = d->Info.channels;
      // For stereo this allows 2,048 frames, or 8,192 bytes returned, per call. HeaderState stays
      // at 2, so any frames left over are delivered by the following calls.
      int limit = 4096 / channels;
      if (limit > maxFrames) limit = maxFrames;
      if (frames > limit) frames = limit;
      if (frames <= 0) return 0;
      int w = *writeIndex;
      const float scale = 32767.0f * d->Volume;
      for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < 2; ++c) {
          const float v = pcm[channels > 1 ? c : 0][f] * scale;
          // Values that are not finite become silence, because lrintf has no defined result for
          // them. Louder samples are clipped: 1.2 at full volume gives about 39,320 and is stored
          // as 32,767.
          long s = std::isfinite(v) ? lrintf(v) : 0;
          s = s > 32767 ? 32767 : s < -32767 ? -32767 : s;
          ring[w * 2 + c] = (int16_t)s;
        }
        if (++w == ringFrames) w = 0;
      }
      *writeIndex = w;
      // Tells the library how many frames were taken; without it the same ones would be returned
      // again.
      vorbis_synthesis_read(&d->Dsp, frames);
      return frames * channels * 2;
    }
  }
}

void OggClose(OggDecoder* d) {
  // Parts are freed in reverse order of creation, since the block refers to the dsp state and that
  // to the info. Clearing Initialised makes a second call free nothing, which happens when
  // PlayMusicFile fails on the headers.
  if (d->Initialised & 4) {
    vorbis_block_clear(&d->Block);
    vorbis_dsp_clear(&d->Dsp);
  }
  if (d->Initialised & 2) {
    ogg_stream_clear(&d->Stream);
    vorbis_comment_clear(&d->Comment);
    vorbis_info_clear(&d->Info);
  }
  if (d->Initialised & 1) ogg_sync_clear(&d->Sync);
  d->Initialised = 0;
  d->Ok = 0;
}
