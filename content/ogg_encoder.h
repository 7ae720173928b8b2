// Ogg Vorbis encoding of 44,100 Hz PCM at a fixed stream serial, so the same
// samples give the same bytes on every run. Used by the builder for the
// music tracks and by tests for their own streams.
#pragma once
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// samples: frames x channels floats in -1..1, interleaved. Returns the whole
// file; empty on failure. comment: one "KEY=value" comment, or null.
inline std::string EncodeOggVorbis(const float* samples, int frames, int channels, int serial,
                                   const char* comment = nullptr, float quality = 0.3f) {
  std::string file;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, 44100, quality) != 0) {
    vorbis_info_clear(&info);
    return file;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  if (comment) vorbis_comment_add(&vc, comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &vc, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComment);
  ogg_stream_packetin(&os, &headerCode);
  ogg_page page;
  auto put = [&](const ogg_page& p) {
    file.append((const char*)p.header, (size_t)p.header_len);
    file.append((const char*)p.body, (size_t)p.body_len);
  };
  while (ogg_stream_flush(&os, &page)) put(page);
  const int chunk = 1024;
  for (int at = 0;; at += chunk) {
    const int n = frames - at < chunk ? frames - at : chunk;
    if (n <= 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, n);
      for (int f = 0; f < n; ++f)
        for (int c = 0; c < channels; ++c) buffer[c][f] = samples[(size_t)(at + f) * channels + c];
      vorbis_analysis_wrote(&dsp, n);
    }
    ogg_packet packet;
    int eos = 0;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          put(page);
          if (ogg_page_eos(&page)) eos = 1;
        }
      }
    }
    if (n <= 0 || eos) break;
  }
  while (ogg_stream_flush(&os, &page)) put(page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&info);
  return file;
}
