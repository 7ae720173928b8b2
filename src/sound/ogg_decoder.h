// The Ogg Vorbis front end of the music streamer: headers from a read window
// fed 4,096 bytes at a time, then one decoding step per call into the music
// ring (stereo; a mono stream goes to both sides, beyond two channels the
// first two are kept).
#pragma once
#include <cstdint>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

struct OggDecoder {
  ogg_sync_state Sync;
  ogg_stream_state Stream;
  ogg_page Page;
  ogg_packet Packet;
  vorbis_info Info;
  vorbis_comment Comment;
  vorbis_dsp_state Dsp;
  vorbis_block Block;
  int Ok, EndOfStream;
  int HeaderState;  // 0 need a page, 1 need a packet, 2 have PCM
  int Initialised;  // which parts exist: 1 sync, 2 stream and info, 4 dsp and block
  float Volume;     // music volume factor
  int MoreData;     // the file holds bytes the window has not had yet
};

// Reads the headers from window[0 .. size); consumed gets the bytes fed. The
// "OGG: " messages name what failed; 1 when the decoder is ready.
int OggOpenStream(OggDecoder* d, const uint8_t* window, int size, int* consumed);
// One step: feeds from window[0 .. size) when a page is wanted, writes at most
// maxFrames frames at *writeIndex of the ring (wrapping at ringFrames).
// Returns the bytes of PCM produced (frames x channels x 2); consumed gets
// the window bytes fed.
int OggDecode(OggDecoder* d, const uint8_t* window, int size, int* consumed, int16_t* ring, int ringFrames,
              int* writeIndex, int maxFrames);
void OggClose(OggDecoder* d);
