/*
 * Checks music playback from an encoded file to the samples in the ring, and the radio's choice of
 * what to play. Tones made in memory are written to a temporary program folder and opened by
 * PlayMusicFile or by Radio::Poll. Feeding the test device moves the play cursor,
 * UpdateMusicStream decodes more into the ring, and the tests measure pitch and level there. The
 * track list, the ring and the message lists are global, so the fixture resets the radio around
 * each test, and tests clear the messages where an older one could mislead them.
 */
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <ogg/ogg.h>

#include "frame/binary_file.h"
#include "ogg_encoder.h"
#include "sound/music_player.h"
#include "sound/music_stream.h"
#include "sound/sound_volumes.h"
#include "sound_fixture.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"

namespace {

// Makes a sine with a peak of 0.5 on the first channel and 0.25 on the second, so that swapped or
// merged sides would show in the levels.
std::string Tone(int channels, float hz, float seconds, const char* comment = nullptr) {
  const int frames = (int)(seconds * 44100);
  std::vector<float> pcm((size_t)frames * channels);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      pcm[(size_t)f * channels + c] = 0.5f * std::sin(6.2831853f * hz * (float)f / 44100.0f) * (c ? 0.5f : 1.0f);
  return EncodeOggVorbis(pcm.data(), frames, channels, 77, comment);
}

// Looks for the text as a part of a line, in the lines on show and in the history, since a message
// may have moved on from the first list.
bool HasMessage(const char* text) {
  for (const MessageLine& line : ShownMessages)
    if (strstr(line.Text, text)) return true;
  for (const MessageLine& line : MessageHistory)
    if (strstr(line.Text, text)) return true;
  return false;
}

// Weights are given in channel order from channel 0. Those left out keep what the slot held, so
// the list should have been cleared first. A long name is cut to fit its field, and nothing checks
// that a slot is free.
void AddTrack(const char* name, std::initializer_list<int> weights) {
  Radio::Track& t = Radio::Tracks[Radio::TrackCount++];
  snprintf(t.Name, sizeof t.Name, "%s", name);
  int c = 0;
  for (int w : weights) t.Weights[c++] = (uint8_t)w;
}

class MusicTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    SetMusicVolume(20);
    // The window must exist before a test opens a track; TearDown stops the track first and frees
    // the window after.
    ASSERT_EQ(AllocateMusicWindow(), 1);
    Radio::Clear();
    Radio::CurrentChannel = 0;
    Config::MusicSetup = 1;
  }
  void TearDown() override {
    StopMusic(1);
    FreeMusicWindow();
    Radio::Clear();
    SoundFixture::TearDown();
  }
  // Runs the music as the frames would: the feed plays a segment, the
  // streamer refills behind it.
  void Play(int segments) {
    // One round is 4,096 frames, about 93 ms. The feed comes first so that the refill finds space
    // behind the cursor, and the poll comes last so that it sees a track that has just ended.
    for (int s = 0; s < segments; ++s) {
      AudioTestFeed(nullptr, 4096);
      UpdateMusicStream();
      Radio::Poll(0);
    }
  }
  // Crossings of the left channel through zero upwards over a stretch of
  // the ring.
  static double Frequency(int from, int frames, int channel) {
    const int16_t* ring = AudioMusicRing();
    int crossings = 0, first = -1, last = -1;
    for (int i = 1; i < frames; ++i) {
      // The ring holds 65,536 frames, so the mask carries a stretch that begins near its end on to
      // the start: frame 65,536 is frame 0.
      const int a = ring[((from + i - 1) & 65535) * 2 + channel], b = ring[((from + i) & 65535) * 2 + channel];
      if (a < 0 && b >= 0) {
        if (first < 0) first = i;
        last = i;
        ++crossings;
      }
    }
    // With fewer than two crossings there is no period to measure; 0 makes the caller's comparison
    // fail instead of dividing by 0.
    return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0.0;
  }
  TempProgramFolder folder;
};

TEST_F(MusicTest, StereoAndMonoTonesDecodeAtTheirPitch) {
  folder.Write("data/ogg/tone.ogg", Tone(2, 440.0f, 3.0f, "TITLE=Test tone"));
  folder.Write("data/ogg/mono.ogg", Tone(1, 660.0f, 3.0f));
  ASSERT_EQ(PlayMusicFile("tone"), 1);
  EXPECT_EQ(SoundMode, 2);
  EXPECT_TRUE(HasMessage("OGG: TITLE=Test tone"));
  // Six segments are 24,576 frames, which takes the cursor past the measured stretch of 4,096 to
  // 20,479.
  Play(6);
  EXPECT_NEAR(Frequency(4096, 16384, 0), 440.0, 440.0 * 0.01);
  EXPECT_NEAR(Frequency(4096, 16384, 1), 440.0, 440.0 * 0.01);
  // The right side is the quieter one.
  int left = 0, right = 0;
  for (int i = 4096; i < 20480; ++i) {
    left = std::max(left, std::abs((int)AudioMusicRing()[i * 2]));
    right = std::max(right, std::abs((int)AudioMusicRing()[i * 2 + 1]));
  }
  EXPECT_NEAR(right * 2.0, left, left * 0.1);
  // The tone's peak of 0.5 is about 16,383 in 16 bits; the tolerance of about 1,638 leaves room
  // for the lossy coding.
  EXPECT_NEAR(left, 0.5 * 32767, 0.05 * 32767);

  StopMusic(1);
  EXPECT_EQ(SoundMode, 1);
  ASSERT_EQ(PlayMusicFile("mono"), 1);
  Play(6);
  EXPECT_NEAR(Frequency(4096, 16384, 0), 660.0, 660.0 * 0.01);
  // A mono track has to fill both sides of the stereo ring with the same value.
  for (int i = 4096; i < 8192; ++i) ASSERT_EQ(AudioMusicRing()[i * 2], AudioMusicRing()[i * 2 + 1]) << i;
}

TEST_F(MusicTest, ALongTrackIsReadThroughItsWindowToTheEnd) {
  const std::string tone = Tone(2, 440.0f, 60.0f);
  ASSERT_GT(tone.size(), 2u * 131072u);  // the window is refilled more than once
  folder.Write("data/ogg/long.ogg", tone);
  Radio::ChannelCount = 1;
  AddTrack("long", {1});
  Radio::Poll(0);
  ASSERT_EQ(MusicTrackOpen(), 1);
  // Held, so that no other track follows this one.
  int segments = 0;
  // The limit ends the loop if the track never closes: 1,000 segments are about 93 seconds, which
  // then fails the upper bound below.
  while (MusicTrackOpen() && segments < 1000) {
    AudioTestFeed(nullptr, 4096);
    UpdateMusicStream();
    Radio::Poll(1);
    ++segments;
    // In whole numbers this is segment 215, about 20 seconds in, when the ring has been
    // overwritten many times.
    if (segments == 20 * 44100 / 4096) {
      const int at = (AudioMusicCursor() + 8192) & 65535;  // decoded, not yet played
      EXPECT_NEAR(Frequency(at, 8192, 0), 440.0, 440.0 * 0.01);
    }
  }
  // Sixty seconds are 2,646,000 frames, or 646 segments. The margin of three seconds covers a
  // track that closes while the ring, which holds about 1.5 seconds, still has sound to play.
  const double seconds = segments * 4096 / 44100.0;
  EXPECT_GT(seconds, 57.0);
  EXPECT_LT(seconds, 63.0);
}

TEST_F(MusicTest, DamagedStreamsSayWhatFailed) {
  std::string tone = Tone(2, 440.0f, 1.0f);
  // The second page holds the comment and codebook headers.
  const size_t second = tone.find("OggS", 4);
  ASSERT_NE(second, std::string::npos);
  std::string brokenHeader = tone;
  // An Ogg page carries a checksum over its bytes, so these changes spoil the whole page, while
  // the tag at its start stays readable.
  for (size_t i = second + 40; i < second + 80; ++i) brokenHeader[i] ^= 0x5A;
  // An Ogg stream of another codec.
  std::string other;
  {
    ogg_stream_state os;
    ogg_stream_init(&os, 5);
    unsigned char text[] = "not a vorbis header";
    ogg_packet p{};
    p.packet = text;
    p.bytes = sizeof text;
    // Marks the packet as the first of its stream, so the result is a well-formed Ogg stream and
    // only its content is foreign.
    p.b_o_s = 1;
    ogg_stream_packetin(&os, &p);
    ogg_page page;
    // Flushing puts out a page even when it is not full. The page points into the stream's own
    // buffers, so its bytes are copied before the next call and before the stream is cleared.
    while (ogg_stream_flush(&os, &page)) {
      other.append((const char*)page.header, (size_t)page.header_len);
      other.append((const char*)page.body, (size_t)page.body_len);
    }
    ogg_stream_clear(&os);
  }
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {"not Ogg", std::string(8192, 'x'), "OGG: Input does not appear to be an Ogg bitstream"},
      {"too short", std::string(100, 'x'), "OGG: Run out of data"},
      {"another codec", other, "OGG: This Ogg bitstream does not contain Vorbis audio data"},
      {"broken secondary header", brokenHeader, "OGG: Corrupt secondary header"},
      {"cut after the first page", tone.substr(0, second), "OGG: End of file before finding all Vorbis headers"},
  };
  for (const Case& c : cases) {
    // Without this, a message left by an earlier row could satisfy the check for this one.
    ClearMessages();
    folder.Write("data/ogg/bad.ogg", c.Bytes);
    EXPECT_EQ(PlayMusicFile("bad"), 0) << c.Name;
    EXPECT_TRUE(HasMessage(c.Message)) << c.Name << ": " << ShownMessages[0].Text << " | " << ShownMessages[1].Text;
    EXPECT_TRUE(HasMessage("Error initialising :")) << c.Name;
    EXPECT_EQ(MusicTrackOpen(), 0) << c.Name;
  }
  // A stream damaged after its headers plays what it can and ends.
  std::string late = Tone(2, 440.0f, 3.0f);
  // Four fifths in is well past the headers, so opening succeeds and the damage is met during
  // decoding.
  for (size_t i = late.size() * 4 / 5; i < late.size() * 4 / 5 + 64; ++i) late[i] ^= 0x33;
  folder.Write("data/ogg/late.ogg", late);
  ASSERT_EQ(PlayMusicFile("late"), 1);
  // Twenty segments feed 81,920 of the track's 132,300 frames, so it has to count as closed before
  // the feed has passed all its sound.
  Play(20);
  EXPECT_EQ(MusicTrackOpen(), 0);
  ClearMessages();
  EXPECT_EQ(PlayMusicFile("missing"), 0);
  EXPECT_TRUE(HasMessage("Could not open file :"));
}


TEST_F(MusicTest, ChoicesByWeight) {
  const std::string tone = Tone(2, 440.0f, 0.3f);
  folder.Write("data/ogg/a.ogg", tone);
  folder.Write("data/ogg/b.ogg", tone);
  Radio::ChannelCount = 2;
  AddTrack("a", {1, 0});
  AddTrack("b", {2, 0});
  AddTrack("../a", {3, 0});  // not a plain name: never played
  // Each plays once before either plays again; then the oldest is dropped
  // and is the only one that may play.
  std::vector<int> played;
  // Each round lets the poll choose and then ends the track at once. Which of the two comes first
  // is left open; the order must be 0, 1, 0, 1 or 1, 0, 1, 0.
  for (int i = 0; i < 4; ++i) {
    Radio::Poll(0);
    ASSERT_EQ(MusicTrackOpen(), 1) << i;
    played.push_back(Radio::CurrentTrack);
    StopMusic(0);  // the track has ended
  }
  EXPECT_NE(played[0], played[1]);
  EXPECT_EQ(played[2], played[0]);
  EXPECT_EQ(played[3], played[1]);
  for (int t : played) EXPECT_NE(t, 2);

  // All weights 0 on the channel: nothing plays and the channel becomes -1.
  StopMusic(1);
  Radio::Tracks[0].Weights[0] = Radio::Tracks[1].Weights[0] = Radio::Tracks[2].Weights[0] = 0;
  // Forgets the tracks already played, so that the zero weights are the one reason left for
  // choosing nothing.
  Radio::RecentCount = 0;
  Radio::CurrentChannel = 0;
  Play(2);
  EXPECT_EQ(Radio::CurrentChannel, -1);
  EXPECT_EQ(MusicTrackOpen(), 0);
}

TEST_F(MusicTest, ADeletedTrackFailsOnceAndTheChoiceMovesOn) {
  folder.Write("data/ogg/gone.ogg", Tone(2, 440.0f, 0.3f));
  folder.Write("data/ogg/here.ogg", Tone(2, 440.0f, 0.3f));
  Radio::ChannelCount = 1;
  AddTrack("gone", {3});
  AddTrack("here", {1});
  // The file goes after the list was made: the check still finds it.
  Radio::TrackFileCheck = [](const char*) { return 1; };
  unlink((folder.Path() + "/data/ogg/gone.ogg").c_str());
  ClearMessages();
  // A single poll has to get past the missing file: it reports the failure and goes on to the
  // other track without waiting for the next frame.
  Radio::Poll(0);
  // The check is a global hook, so it is put back before the expectations and cannot affect later
  // tests.
  Radio::TrackFileCheck = nullptr;
  EXPECT_EQ(Radio::CurrentTrack, 1);
  int failed = 0;
  // Counts the lines instead of looking for one, so that repeated attempts at the same file would
  // fail the test.
  for (const MessageLine& line : ShownMessages) failed += strstr(line.Text, "Failed : gone") != nullptr;
  EXPECT_EQ(failed, 1);
}

TEST_F(MusicTest, ChannelFileReadsOldNamesAndRefusesDamage) {
  // The counts are written as given, but at most 8 channels and 64 tracks follow them. A file can
  // therefore claim more than is allowed, and a count of -1 is followed by no records.
  auto file = [](int version, int channels, int tracks, int nameSize) {
    std::string s = "ZNRDIO";
    s += '\0';
    s += (char)version;
    auto i32 = [&](int v) {
      for (int k = 0; k < 4; ++k) s += (char)(v >> (8 * k));
    };
    i32(channels);
    for (int c = 0; c < channels && c < 8; ++c) s += std::string("Chan") + std::string(28, '\0');
    i32(tracks);
    for (int t = 0; t < tracks && t < 64; ++t) {
      std::string name(nameSize, 'n');  // unterminated
      s += name;
      // The third weight is 3; reading it back in the last track shows that the reader stepped
      // over each name by the right size.
      s += std::string("\1\2\3\0\0\0\0\0", 8);
    }
    return s;
  };
  // The names fill their fields with no end mark, so the reader gives up the last character: 40
  // bytes become 39 and 24 become 23. The file cut at 60 bytes ends inside the second channel
  // name, which runs from 44 to 75.
  struct Case {
    const char* Name;
    std::string Bytes;
    int Ok, Tracks;
    size_t NameLength;
  } cases[] = {
      {"version 246", file(246, 4, 2, 40), 1, 2, 39},
      {"before 232: 24-byte names", file(231, 4, 3, 24), 1, 3, 23},
      {"nine channels", file(246, 9, 1, 40), 0, 0, 0},
      {"65 tracks", file(246, 2, 65, 40), 0, 0, 0},
      {"negative tracks", file(246, 2, -1, 40), 0, 0, 0},
      {"cut short", file(246, 4, 2, 40).substr(0, 60), 0, 0, 0},
      {"later version", file(247, 4, 2, 40), 0, 0, 0},
  };
  for (const Case& c : cases) {
    Radio::Clear();
    folder.Write("data/ogg/radio.rad", c.Bytes);
    // The path is given with backslashes although the file was written with slashes; both have to
    // reach the same file.
    EXPECT_EQ(Radio::LoadFile("data\\ogg\\radio.rad"), c.Ok) << c.Name;
    if (!c.Ok) {
      // A refused file must leave no tracks behind, not even ones read before the damage was met.
      EXPECT_EQ(Radio::TrackCount, 0) << c.Name;
      continue;
    }
    EXPECT_EQ(Radio::TrackCount, c.Tracks) << c.Name;
    EXPECT_EQ(strlen(Radio::Tracks[0].Name), c.NameLength) << c.Name;
    EXPECT_EQ(Radio::Tracks[c.Tracks - 1].Weights[2], 3) << c.Name;
  }
  // What the player writes it reads back.
  Radio::Clear();
  Radio::ChannelCount = 2;
  snprintf(Radio::ChannelNames[1], 32, "Racing");
  AddTrack("alpha", {1, 2});
  ASSERT_EQ(Radio::SaveFile("data\\ogg\\radio.rad"), 1);
  // Clearing between the two calls makes sure that the values checked come from the file and not
  // from memory.
  Radio::Clear();
  ASSERT_EQ(Radio::LoadFile("data\\ogg\\radio.rad"), 1);
  EXPECT_EQ(Radio::ChannelCount, 2);
  EXPECT_STREQ(Radio::ChannelNames[1], "Racing");
  EXPECT_STREQ(Radio::Tracks[0].Name, "alpha");
  EXPECT_EQ(Radio::Tracks[0].Weights[1], 2);
}

}  // namespace
