/*
 * Tests how the sound stream is filled, started and stopped, and how interface sounds and music
 * pass through the device. Tests set the device's cursor by hand or feed it frames, call
 * SoundStreamFill and then look at the ring, the fill cursor or the output. Interface sounds take
 * one of two ways: into a queue that is mixed with the stream while it runs, or straight to a
 * voice when it does not. The last tests cover a missing device, a dedicated host, pausing the
 * music and the volume curve.
 */
#include <cstdlib>
#include <cstring>

#include "sound/sample_table.h"
#include "sound_fixture.h"
#include "test_support/last_message.h"

namespace {

using SoundStreamTest = SoundFixture;

// Marks the ring so that the blocks the scene writes (silence) show.
void MarkRing() {
  int16_t* ring = AudioStreamRing();
  for (int i = 0; i < AudioStreamFrames * 2; ++i) ring[i] = 0x3333;
}
int BlocksWritten() {
  const int16_t* ring = AudioStreamRing();
  int n = 0;
  // Looks at the first left value of each block only. That is enough because a fill writes whole
  // blocks and silence never equals the mark.
  for (int b = 0; b < (int)AudioStreamFrames / (int)StreamBlockFrames; ++b) n += ring[b * StreamBlockFrames * 2] != 0x3333;
  return n;
}

TEST_F(SoundStreamTest, FillFollowsTheWriteCursor) {
  // The first fill starts the stream and places the cursor a lead (4,410
  // frames) plus a block ahead.
  SoundStreamFill(nullptr, 1);
  ASSERT_EQ(StreamRunning, 1);
  EXPECT_EQ(StreamFillCursor, 4851);
  EXPECT_EQ(AudioStreamCursor(), 0);
  // The target is the write cursor plus 4,851. At 1,323 it is 6,174, three blocks of 441 past
  // 4,851: mode 0 writes one of them, mode 1 all three. A jump rounds down to a whole block: 5,000
  // + 4,851 = 9,851 becomes 9,702. In the last row ten blocks lead to 31,752, which is 3,528 after
  // the ring's 28,224 frames.
  struct Case {
    const char* Name;
    int Write, Cursor, Mode;
    int Blocks, After;
  } cases[] = {
      {"at the target, mode 0", 0, 4851, 0, 0, 4851},
      {"at the target, last of several: one more", 0, 4851, 1, 1, 5292},
      {"at the target, lone step", 0, 4851, 2, 0, 4851},
      {"a block behind, mode 0", 441, 4851, 0, 1, 5292},
      {"three behind, mode 0 writes one", 1323, 4851, 0, 1, 5292},
      {"three behind, last step catches up", 1323, 4851, 1, 3, 6174},
      {"write cursor past the fill cursor: jump", 5000, 4851, 1, 0, 9702},
      {"one block ahead: wait", 0, 5292, 1, 0, 5292},
      {"round the end of the ring", 26901, 27342, 1, 10, 3528},
  };
  for (const Case& c : cases) {
    // Marked anew for each row, since blocks written in the row before would be counted again.
    MarkRing();
    AudioTestSetStreamCursor(c.Write);
    StreamFillCursor = c.Cursor;
    SoundStreamFill(nullptr, c.Mode);
    EXPECT_EQ(BlocksWritten(), c.Blocks) << c.Name;
    EXPECT_EQ(StreamFillCursor, c.After) << c.Name;
  }
}

TEST_F(SoundStreamTest, SpeedFactorSetsTheRateAndStopsFeeding) {
  // The rate moves in steps: 0.3 passes 4 frames in 8, the same as 0.5, while StreamRateFactor
  // keeps the 0.3 it was given. Factors of 0.2 and 1.5 do not start the stream at all.
  struct Case {
    float Factor;
    int Runs;
    int CursorAfter8;  // stream frames the feed passes in 8 output frames
  } cases[] = {{1.0f, 1, 8}, {0.5f, 1, 4}, {0.3f, 1, 4}, {0.25f, 1, 2}, {0.2f, 0, 0}, {1.5f, 0, 0}};
  for (const Case& c : cases) {
    // Each row starts from a stopped stream, so the cursor counts from 0 and a running state can
    // only come from this fill.
    StopSoundStream();
    TimeSpeedFactor = c.Factor;
    SoundStreamFill(nullptr, 1);
    EXPECT_EQ(StreamRunning, c.Runs) << c.Factor;
    if (!c.Runs) continue;
    EXPECT_EQ(StreamRateFactor, c.Factor);
    AudioTestFeed(nullptr, 8);
    EXPECT_EQ(AudioStreamCursor(), c.CursorAfter8) << c.Factor;
  }
  // A paused game or a scene not yet live feeds nothing.
  TimeSpeedFactor = 1.0f;
  StopSoundStream();
  TimeStopped = 1;
  SoundStreamFill(nullptr, 1);
  EXPECT_EQ(StreamRunning, 0);
  TimeStopped = 0;
  SoundScene.Live = 0;
  SoundStreamFill(nullptr, 1);
  EXPECT_EQ(StreamRunning, 0);
}

TEST_F(SoundStreamTest, OffAndOnRestartsWithAClearedRing) {
  SoundStreamFill(nullptr, 1);
  // Moves the cursor and dirties the ring, so that anything kept across the off and on would show
  // below.
  AudioTestSetStreamCursor(900);
  MarkRing();
  ToggleSound();
  EXPECT_EQ(SoundMode, 0);
  EXPECT_STREQ(LastMessageText(), "SHIFT + N : Sound - Off");
  SoundStreamFill(nullptr, 1);
  EXPECT_EQ(StreamRunning, 0);
  ToggleSound();
  EXPECT_STREQ(LastMessageText(), "SHIFT + N : Sound - On");
  SoundStreamFill(nullptr, 1);
  EXPECT_EQ(StreamRunning, 1);
  EXPECT_EQ(AudioStreamCursor(), 0);
  EXPECT_EQ(StreamFillCursor, 4851);
  EXPECT_EQ(BlocksWritten(), (int)AudioStreamFrames / (int)StreamBlockFrames);  // all zero
}

TEST_F(SoundStreamTest, QueuedInterfaceSounds) {
  int16_t click[6] = {1000, 1000, 1000, 1000, 1000, 1000};
  int16_t info[4] = {500, -500, 500, -500};
  Samples[0] = WaveSample{0, 6, click};
  // The count is of values, not frames: four values in stereo are two frames.
  Samples[2] = WaveSample{1, 4, info};
  SoundStreamFill(nullptr, 1);
  ASSERT_EQ(StreamRunning, 1);
  for (int i = 0; i < 9; ++i) PlayInterfaceSound(0);
  EXPECT_EQ(QueuedInterfaceSoundCount(), 8);  // the ninth is dropped
  ClearInterfaceSoundQueue();
  // At this level the sound 2 is not queued; back at level 0 the same call is accepted.
  MessageBlockLevel = 2;
  PlayInterfaceSound(2);
  EXPECT_EQ(QueuedInterfaceSoundCount(), 0);
  MessageBlockLevel = 0;
  PlayInterfaceSound(2);
  PlayInterfaceSound(0);
  EXPECT_EQ(QueuedInterfaceSoundCount(), 2);
  float block[882] = {};
  MixQueuedInterfaceSounds(block, 441);
  const float g = 0.666f * InterfaceVolume;
  // The mono value goes to both sides, while the stereo sound adds 500 on the left and takes 500
  // away on the right.
  EXPECT_FLOAT_EQ(block[0], (1000 + 500) * g);
  EXPECT_FLOAT_EQ(block[1], (1000 - 500) * g);
  EXPECT_FLOAT_EQ(block[4], 1000 * g);  // the stereo sound has ended
  // Index 12 is the left side of frame 6, the first one after the six mono frames.
  EXPECT_FLOAT_EQ(block[12], 0.0f);
  EXPECT_EQ(QueuedInterfaceSoundCount(), 0);
  // Stopping the stream empties the queue; then sounds play from their voices.
  PlayInterfaceSound(0);
  StopSoundStream();
  EXPECT_EQ(QueuedInterfaceSoundCount(), 0);
  // The table points at arrays on this test's stack, so the entries are emptied before the arrays
  // go away.
  Samples[0] = WaveSample{};
  Samples[2] = WaveSample{};
}

TEST_F(SoundStreamTest, VoicesPlayAfterTheirSilentLead) {
  int16_t click[4] = {3000, 3000, 3000, 3000};
  Samples[0] = WaveSample{0, 4, click};
  RestartSound();
  PlayInterfaceSound(0);
  // The lead is 2,205 frames, 50 ms. The four values of the sound then fill frames 2,205 to 2,208,
  // and frame 2,209 must be silent again.
  static int16_t out[(2205 + 8) * 2];
  AudioTestFeed(out, 2205 + 8);
  EXPECT_EQ(out[2204 * 2], 0);
  EXPECT_EQ(out[2205 * 2], (int16_t)lrintf(3000 * InterfaceVolume));
  EXPECT_EQ(out[2205 * 2 + 1], (int16_t)lrintf(3000 * InterfaceVolume));
  EXPECT_EQ(out[2209 * 2], 0);  // once only
  Samples[0] = WaveSample{};
}

TEST(SoundDevice, NoDeviceWarnsAndSoundStaysOff) {
  ClearMessages();
  const char* old = getenv("SDL_AUDIODRIVER");
  // The text is copied because a later setenv may change or free what getenv pointed to.
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_EQ(InitSound(), 0);
  EXPECT_EQ(SoundMode, 0);
  EXPECT_NE(strstr(LastMessageText(), "Sound error"), nullptr);
  EXPECT_NE(strstr(LastMessageText(), ":I"), nullptr);
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundDevice, ADedicatedHostIsSilent) {
  ClearMessages();
  AudioUseTestBackend(1);
  // A dedicated host gives the same result as a missing device but without a message, since
  // silence is expected there.
  DedicatedMode = 3;
  EXPECT_EQ(InitSound(), 0);
  EXPECT_EQ(SoundMode, 0);
  EXPECT_STREQ(LastMessageText(), "");
  DedicatedMode = 0;
  AudioUseTestBackend(0);
}

TEST_F(SoundStreamTest, MusicOutputPausesAroundBlockingWork) {
  EXPECT_EQ(PauseMusicOutput(), 0);  // nothing plays
  AudioMusicPlay(1);
  // No track is open, so the flag is set by hand; the pause takes it as the sign that music is
  // playing.
  MusicOn = 1;
  AudioTestSetMusicCursor(100);
  ASSERT_EQ(PauseMusicOutput(), 1);
  AudioTestFeed(nullptr, 50);
  EXPECT_EQ(AudioMusicCursor(), 100);  // held
  ResumeMusicOutput();
  EXPECT_EQ(MusicOn, 1);
  AudioTestFeed(nullptr, 50);
  EXPECT_EQ(AudioMusicCursor(), 150);
}

TEST(SoundVolumes, TwentyIsFullAndTheFactorIsExact) {
  EXPECT_NEAR(VolumeFactor(20), 1.0f, 5e-5);
  // Volume 0 is quiet but not silent. The steps multiply: the factor at 10 is about the square
  // root of the one at 0, as 0.247 x 0.247 is about 0.061.
  EXPECT_NEAR(VolumeFactor(0), 0.06109855f, 1e-8);
  EXPECT_NEAR(VolumeFactor(10), 0.2471777f, 1e-6);
}

}  // namespace
