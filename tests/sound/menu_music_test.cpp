// The real program on SDL's disk audio driver (which writes what it plays,
// in real time): a few seconds on the menus play the channel file's track.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ogg_encoder.h"
#include "test_support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Builds a channel file in memory: a tag with a zero byte and version byte 246, one 32-byte
// channel name, then one track as a 40-byte name and eight weight bytes. The first weight is 3 and
// the others are 0, so the track belongs to channel 0 alone.
std::string RadioFile(const char* track) {
  std::string s = "ZNRDIO";
  s += '\0';
  s += (char)246;
  // Numbers go in low byte first, so 1 becomes the bytes 1, 0, 0, 0 whatever the host's byte
  // order.
  auto i32 = [&](int v) {
    for (int k = 0; k < 4; ++k) s += (char)(v >> (8 * k));
  };
  i32(1);
  std::string name = "Setup";
  name.resize(32, '\0');
  s += name;
  i32(1);
  std::string t = track;
  t.resize(40, '\0');
  s += t;
  // The length 8 must be given: without it the string would end at the first zero byte and the
  // record would be seven bytes short.
  s += std::string("\3\0\0\0\0\0\0\0", 8);
  return s;
}

TEST(MenuMusic, TheMenuChannelIsHeardOnTheDiskDriver) {
  if (!fs::exists(fs::path(KIVORA_GAME_DIR) / "data" / "veh")) GTEST_SKIP() << "no generated data";
  TempProgramFolder folder;
  fs::copy(fs::path(KIVORA_GAME_DIR) / "data", fs::path(folder.Path()) / "data", fs::copy_options::recursive);
  fs::copy_file(fs::path(KIVORA_GAME_DIR) / "kivora", fs::path(folder.Path()) / "kivora");
  std::vector<float> pcm(44100 * 30 * 2);
  for (size_t f = 0; f < pcm.size() / 2; ++f)
    pcm[f * 2] = pcm[f * 2 + 1] = 0.8f * std::sin(6.2831853f * 440.0f * (float)f / 44100.0f);
  folder.Write("data/ogg/testtone.ogg", EncodeOggVorbis(pcm.data(), (int)(pcm.size() / 2), 2, 1));
  folder.Write("data/ogg/radio.rad", RadioFile("testtone"));
  folder.Write("cfg.txt", "MUSIC 20\r\n");
  const std::string heard = folder.Path() + "/heard.raw";
  // The program runs under env -i, so it sees just the variables listed here and the few passed on
  // in the loop below.
  std::string env = "KIVORA_NONINTERACTIVE=1 SDL_VIDEODRIVER=dummy KIVORA_GPU=recording SDL_AUDIODRIVER=disk "
                    "SDL_DISKAUDIOFILE='" + heard + "' KIVORA_SECRET_KEY_FILE='" + folder.Path() + "/secret.key'";
  for (const char* keep : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "HOME", "PATH"})
    if (const char* v = getenv(keep)) env += std::string(" ") + keep + "='" + v + "'";
  // Five seconds on the menus once the intro has loaded the venue and started
  // the sound, then SIGTERM.
  const std::string cmd = "cd / && env -i " + env + " '" + folder.Path() + "/kivora' >'" + folder.Path() +
                          "/out.txt' 2>&1 & pid=$!; for i in $(seq 1 300); do grep -q 'init sound' '" +
                          folder.Path() + "/deb.log' 2>/dev/null && break; sleep 0.1; done; sleep 5; kill -TERM $pid; wait $pid";
  // The last shell command is a wait, so the exit code checked below is that of the background
  // job.
  const int raw = system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << folder.Read("out.txt");
  EXPECT_EQ(WEXITSTATUS(raw), 0) << folder.Read("out.txt");
  const std::string bytes = folder.Read("heard.raw");
  // A stereo frame of 16-bit values takes 4 bytes, so this asks for more than one second of
  // output.
  ASSERT_GT(bytes.size(), 44100u * 4u) << folder.Read("deb.log");
  const int16_t* s = (const int16_t*)bytes.data();
  const size_t frames = bytes.size() / 4;
  // The last second holds the tone: its pitch and a fair level.
  const size_t from = frames > 44100 * 2 ? frames - 44100 : 0;
  int crossings = 0, peak = 0;
  long first = -1, last = -1;
  for (size_t i = from + 1; i < frames; ++i) {
    peak = std::max(peak, std::abs((int)s[i * 2]));
    // Below zero on one side and at or above it on the other: a sample of exactly 0 is counted
    // once, not twice.
    if (s[(i - 1) * 2] < 0 && s[i * 2] >= 0) {
      if (first < 0) first = (long)i;
      last = (long)i;
      ++crossings;
    }
  }
  ASSERT_GT(crossings, 10) << "silence";
  // N crossings enclose N - 1 periods: 441 crossings over 44,100 frames give 440 Hz. The check for
  // more than 10 also keeps the divisor from being 0.
  const double hz = (crossings - 1) * 44100.0 / (double)(last - first);
  EXPECT_NEAR(hz, 440.0, 440.0 * 0.03);
  EXPECT_GT(peak, 8000);
}

}  // namespace
