// Fuzzes the music player's channel file: each input is a whole "radio.rad".
// A loaded file keeps its counts in range and every name terminated.
#include <cstring>

#include "fuzz_support.h"
#include "sound/music_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"radio.rad"};
  static int made = (MakeFuzzProgramFolder("kivora_fuzz_radio", kNames, 1), 1);
  (void)made;
  WriteFuzzInput("radio.rad", data, size);
  Radio::Clear();
  if (Radio::LoadFile("radio.rad")) {
    FUZZ_CHECK(Radio::ChannelCount >= 0 && Radio::ChannelCount <= Radio::MaxChannels);
    FUZZ_CHECK(Radio::TrackCount >= 0 && Radio::TrackCount <= Radio::MaxTracks);
    for (int c = 0; c < Radio::ChannelCount; ++c)
      FUZZ_CHECK(memchr(Radio::ChannelNames[c], 0, Radio::ChannelNameSize) != nullptr);
    for (int t = 0; t < Radio::TrackCount; ++t)
      FUZZ_CHECK(memchr(Radio::Tracks[t].Name, 0, Radio::TrackNameSize) != nullptr);
  }
  return 0;
}
