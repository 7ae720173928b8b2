/*
 * Builds WAV files in memory, correct ones and ones with a single fault, and checks what LoadWav
 * makes of them. MakeWav turns a WavSpec and a list of values into bytes, and the fixture's Load
 * writes them to a temporary folder and reads them back through LoadWav. The result is compared by
 * value, or the message line is searched for the reason of a refusal. The last test goes the other
 * way, from WriteWav to the bytes and back through the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/wav_file.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"

namespace {

// WAV numbers are stored low byte first, so they are put together by shifts and do not depend on
// the host.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += (char)(v >> (8 * i));
}
void Put16(std::string& s, uint16_t v) {
  s += (char)v;
  s += (char)(v >> 8);
}

// The defaults describe a correct mono file, so a test states only the field it wants to be
// different.
struct WavSpec {
  int Channels = 1;
  uint32_t Rate = 44100;
  int Bits = 16;
  int Format = 1;
  int BlockAlign = -1;     // -1: channels x 2
  int32_t RiffDelta = 0;   // added to the true RIFF size
  std::string Extra;       // a chunk before "data"
  int64_t DataSize = -1;   // -1: the values' bytes
};

// The sizes in the header can be made to disagree with the content: DataSize changes only the
// number written, never how many values follow it.
std::string MakeWav(const WavSpec& w, const std::vector<int16_t>& values) {
  std::string body;
  body += "WAVEfmt ";
  Put32(body, 16);
  Put16(body, (uint16_t)w.Format);
  Put16(body, (uint16_t)w.Channels);
  Put32(body, w.Rate);
  Put32(body, w.Rate * w.Channels * 2);
  Put16(body, (uint16_t)(w.BlockAlign < 0 ? w.Channels * 2 : w.BlockAlign));
  Put16(body, (uint16_t)w.Bits);
  body += w.Extra;
  body += "data";
  Put32(body, (uint32_t)(w.DataSize < 0 ? values.size() * 2 : w.DataSize));
  for (int16_t v : values) Put16(body, (uint16_t)v);
  std::string file = "RIFF";
  // The RIFF size counts what comes after the first eight bytes, which is exactly the body.
  Put32(file, (uint32_t)(body.size() + w.RiffDelta));
  return file + body;
}

std::vector<int16_t> Values(const WavData& d) { return std::vector<int16_t>(d.Values, d.Values + d.Count); }

class WavFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearMessages(); }
  // The values belong to the test once loaded and are released with delete[]; Load does the same
  // before each new file, and a null pointer does no harm there.
  void TearDown() override { delete[] data.Values; }
  int Load(const std::string& bytes, int mixDown, int maximum = 1 << 20, int loopPad = 0) {
    folder.Write("data/sound/t.wav", bytes);
    delete[] data.Values;
    data = WavData{};
    return LoadWav(nullptr, "data\\sound\\t.wav", mixDown, maximum, loopPad, &data);
  }
  TempProgramFolder folder;
  WavData data{};
};

TEST_F(WavFileTest, ValuesByRateChannelsAndPadding) {
  // At 22,050 Hz a midpoint goes between neighbours: 10, 20, -6 gives 10, 15, 20, 7, -6, which is
  // 2n - 1 values. A mix-down halves the sum by a shift, so 3 + 4 gives 3 but -3 - 4 gives -4, and
  // two values of 32,767 do not overflow.
  struct Case {
    const char* Name;
    int Channels;
    uint32_t Rate;
    // Padding adds one last value halfway between the end and the start, so that a loop closes
    // smoothly: -6 and 10 give 2. It has an effect only where the rate is doubled.
    int MixDown, LoopPad;
    std::vector<int16_t> In, Out;
    int Stereo;
  } cases[] = {
      {"44.1k mono as it stands", 1, 44100, 0, 1, {1, -2, 3}, {1, -2, 3}, 0},
      {"22k mono doubles to 2n-1", 1, 22050, 0, 0, {10, 20, -6}, {10, 15, 20, 7, -6}, 0},
      {"22k mono padded to 2n", 1, 22050, 1, 1, {10, 20, -6}, {10, 15, 20, 7, -6, 2}, 0},
      {"stereo mix-down shifts the sum", 2, 44100, 1, 0, {3, 4, -3, -4, 32767, 32767}, {3, -4, 32767}, 0},
      {"stereo kept", 2, 44100, 0, 0, {1, 2, 3, 4}, {1, 2, 3, 4}, 1},
      {"stereo doubled by frames", 2, 22050, 0, 0, {0, 100, 10, 200}, {0, 100, 5, 150, 10, 200}, 1},
      {"stereo mixed then doubled", 2, 22050, 1, 1, {0, 2, 4, 6}, {1, 3, 5, 3}, 0},
  };
  for (const Case& c : cases) {
    WavSpec w;
    w.Channels = c.Channels;
    w.Rate = c.Rate;
    ASSERT_EQ(Load(MakeWav(w, c.In), c.MixDown, 1 << 20, c.LoopPad), 1) << c.Name;
    EXPECT_EQ(Values(data), c.Out) << c.Name;
    EXPECT_EQ(data.Stereo, c.Stereo) << c.Name;
  }
}

TEST_F(WavFileTest, DamagedFilesGiveTheirMessageAndNothing) {
  const std::vector<int16_t> v = {1, 2, 3, 4, 5, 6, 7, 8};
  // Makes a file that differs from a correct one only by the given change, so that each row has
  // one reason to be refused.
  auto with = [&](auto change) {
    WavSpec w;
    change(w);
    return MakeWav(w, v);
  };
  // The header alone takes 44 bytes; at 40 the size of the data chunk is missing.
  std::string shortFile = MakeWav(WavSpec{}, {}).substr(0, 40);
  std::string badMagic = MakeWav(WavSpec{}, v);
  // Byte 8 is the first letter of WAVE, after the RIFF tag and its size.
  badMagic[8] = 'X';
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {"too short", shortFile, "File is too short :"},
      {"header", badMagic, "File failed header check :"},
      {"RIFF size", with([](WavSpec& w) { w.RiffDelta = 2; }), "File is corrupted :"},
      {"not PCM", with([](WavSpec& w) { w.Format = 3; }), "Wave does not appear to be PCM :"},
      {"channels", with([](WavSpec& w) { w.Channels = 3; }), "Wave is neither mono nor stereo :"},
      {"rate", with([](WavSpec& w) { w.Rate = 48000; }), "Sample rate is not supported :"},
      {"bits", with([](WavSpec& w) { w.Bits = 8; }), "Wave is not 16-bit :"},
      {"block align", with([](WavSpec& w) { w.BlockAlign = 6; }), "File is corrupted :"},
      {"data size past the maximum", with([](WavSpec& w) { w.DataSize = 0xFFFFFFF0u; }), "Wave is too long :"},
      {"chunk past the end", with([](WavSpec& w) {
         w.Extra = "LIST";
         // Added to a 32-bit position this size would wrap and lead 16 bytes back, so the row
         // shows that the walk over the chunks stops instead.
         Put32(w.Extra, 0xFFFFFFF0u);
       }),
       "Error reading file :"},
  };
  for (const Case& c : cases) {
    ClearMessages();
    EXPECT_EQ(Load(c.Bytes, 0), 0) << c.Name;
    EXPECT_EQ(data.Values, nullptr) << c.Name;
    EXPECT_EQ(data.Count, 0) << c.Name;
    EXPECT_NE(strstr(LastMessageText(), c.Message), nullptr) << c.Name << ": " << LastMessageText();
    EXPECT_NE(strstr(LastMessageText(), "t.wav"), nullptr) << c.Name;
  }
  // Within the maximum, a data size past the end is a read error, not a read
  // past the end.
  WavSpec huge;
  // The size stands for 2,147,483,640 values, just under the maximum of 2,147,483,647 given below,
  // so the length check lets it pass and the read itself has to fail.
  huge.DataSize = 0xFFFFFFF0u;
  ClearMessages();
  EXPECT_EQ(Load(MakeWav(huge, v), 0, 0x7fffffff), 0);
  EXPECT_NE(strstr(LastMessageText(), "Error reading file :"), nullptr);
  ClearMessages();
  EXPECT_EQ(LoadWav(nullptr, "data\\sound\\none.wav", 0, 100, 0, &data), 0);
  EXPECT_NE(strstr(LastMessageText(), "Could not open file :"), nullptr);
}

TEST_F(WavFileTest, ExtraChunksOddStereoAndLimits) {
  WavSpec w;
  w.Extra = "LIST";
  Put32(w.Extra, 4);
  w.Extra += "abcd";
  ASSERT_EQ(Load(MakeWav(w, {7, 8}), 0), 1);
  EXPECT_EQ(Values(data), (std::vector<int16_t>{7, 8}));

  // A stereo chunk that ends inside a frame gives whole frames only.
  WavSpec odd;
  odd.Channels = 2;
  // Ten bytes are five values, two stereo frames and half of a third. The half frame is dropped;
  // doubled, the two frames become three, hence 6 values.
  odd.DataSize = 10;
  ASSERT_EQ(Load(MakeWav(odd, {1, 2, 3, 4, 5}), 0), 1);
  EXPECT_EQ(Values(data), (std::vector<int16_t>{1, 2, 3, 4}));
  odd.Rate = 22050;
  ASSERT_EQ(Load(MakeWav(odd, {1, 2, 3, 4, 5}), 0), 1);
  EXPECT_EQ(data.Count, 6);

  // The maximum counts the values the reader would make.
  WavSpec half;
  half.Rate = 22050;
  // Three values become 5 when doubled and 6 with padding, so the same maximum of 5 accepts the
  // first call and refuses the second.
  EXPECT_EQ(Load(MakeWav(half, {1, 2, 3}), 0, 5, 0), 1);
  EXPECT_EQ(Load(MakeWav(half, {1, 2, 3}), 0, 5, 1), 0);
  EXPECT_NE(strstr(LastMessageText(), "Wave is too long :"), nullptr);
  // No values: refused without a message.
  ClearMessages();
  EXPECT_EQ(Load(MakeWav(WavSpec{}, {}), 0), 0);
  EXPECT_STREQ(LastMessageText(), "");
}

TEST_F(WavFileTest, WrittenFilesReadBack) {
  const std::vector<int16_t> stereo = {-32768, 32767, 0, -1, 1234, -4321};
  folder.Write("data/sound/keep", "");
  // The count is in frames: 3 frames of 2 channels are the six values, or 12 bytes after the 44 of
  // the header.
  ASSERT_EQ(WriteWav(nullptr, "data\\sound\\w.wav", 3, 2, stereo.data()), 1);
  const std::string bytes = folder.Read("data/sound/w.wav");
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ((uint8_t)bytes[4], 12 + 36);
  // Bytes 28 to 31 hold the bytes per second, 44,100 x 4 = 176,400, which fits in the three low
  // bytes read here.
  EXPECT_EQ((uint8_t)bytes[28] | (uint8_t)bytes[29] << 8 | (uint8_t)bytes[30] << 16, 176400);
  EXPECT_EQ(LoadWav(nullptr, "data\\sound\\w.wav", 0, 100, 0, &data), 1);
  EXPECT_EQ(Values(data), stereo);
  EXPECT_EQ(data.Stereo, 1);
  EXPECT_EQ(WriteWav(nullptr, "/nonexistent-folder/x.wav", 1, 1, stereo.data()), 0);
  EXPECT_NE(strstr(LastMessageText(), "Could not create file :"), nullptr);
}

}  // namespace
