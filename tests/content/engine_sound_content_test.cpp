// The generated default engine files, read back as a car reads them: the
// sound block and the sample slots are those of content/engine_sounds, the
// turbo's slots are filled exactly for turbocharged engines, and the samples
// are sound: in range, audible, loops that join, one-shots that end quietly,
// the gear whine at its stated pitch. A broken source stops the builder
// with a line naming it, and that car gets no engine file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_sound_keys.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The source's lines as words: key -> the numbers after it.
std::map<std::string, std::vector<float>> ReadSource(const char* code) {
  std::ifstream in(std::string(KIVORA_SOURCE_DIR) + "/content/engine_sounds/" + code + ".txt");
  std::map<std::string, std::vector<float>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    float v;
    while (words >> v) lines[key].push_back(v);
  }
  return lines;
}

const SampleKey* KeyOfSlot(int slot) {
  for (const SampleKey& k : SampleKeys)
    if (k.Slot == slot) return &k;
  return nullptr;
}

bool IsLoop(int slot) {
  return slot == Engine::WhineSample || slot == Engine::IntakeSample || slot == Engine::StarterSample ||
         slot == Engine::TurboSample || slot == Engine::DumpValveSample;
}

void ExpectSoundSample(const SampleSlot& s, int slot) {
  float peak = 0, widestStep = 0;
  for (int i = 0; i < s.Count; ++i) {
    ASSERT_TRUE(std::isfinite(s.Data[i])) << i;
    peak = std::fmax(peak, std::fabs(s.Data[i]));
    if (i > 0) widestStep = std::fmax(widestStep, std::fabs(s.Data[i] - s.Data[i - 1]));
  }
  // 16-bit scale, as the editor's wave files hold them.
  EXPECT_LE(peak, 32767.0f);
  EXPECT_GT(peak, 16000.0f);
  if (IsLoop(slot))  // the end joins the start no harder than any two neighbours join
    EXPECT_LE(std::fabs(s.Data[0] - s.Data[s.Count - 1]), widestStep * 1.01f);
  else
    EXPECT_LT(std::fabs(s.Data[s.Count - 1]), 0.01f * 32767.0f);
}

int SignChanges(const SampleSlot& s) {
  int n = 0;
  for (int i = 1; i < s.Count; ++i) n += (s.Data[i - 1] < 0) != (s.Data[i] < 0);
  return n;
}

}  // namespace

TEST(DefaultEngineFiles, HoldTheirSourcesSoundAndSamples) {
  TempProgramFolder restoreAfter;
  SetProgramFolder(KIVORA_GAME_DIR);
  EngineSound defaults;
  defaults.SetDefaults();
  for (int c = 0; c < CAR_COUNT; ++c) {
    const char* code = CarTable[c].Code;
    SCOPED_TRACE(code);
    auto source = ReadSource(code);
    ASSERT_FALSE(source.empty());
    Car car;
    ASSERT_TRUE(car.LoadDefinition(CarTable[c].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "KIVORA", 0, "DEFAULT", 0));
    const Engine& e = car.CarEngine;
    const bool turbo = (e.Flags & Engine::TurboBit) != 0;

    for (int v = 0; v < EngineSound::FloatCount; ++v) {
      const SoundValueKey& key = SoundValueKeys[v];
      ASSERT_EQ(source.count(key.Key), (size_t)(turbo || !key.TurboOnly)) << key.Key;
      const float expected = source.count(key.Key) ? source[key.Key][0] : defaults.Values[v];
      EXPECT_EQ(e.Sound.Values[v], expected) << key.Key;
    }

    for (int slot = 0; slot < Engine::SampleSlotCount; ++slot) {
      SCOPED_TRACE(slot);
      const SampleKey* key = KeyOfSlot(slot);
      const SampleSlot& s = e.Samples[slot];
      if (!key || (key->TurboOnly && !turbo)) {
        EXPECT_EQ(s.Count, 0);
        EXPECT_FALSE(source.count(key ? key->Key : "")) << "a turbo sample for an engine without one";
        continue;
      }
      ASSERT_TRUE(source.count(key->Key)) << key->Key;
      ASSERT_EQ(s.Count, (int)source[key->Key][0]);
      ExpectSoundSample(s, slot);
    }

    // Teeth x recorded rpm / 60 cycles a second, rounded to whole cycles of the loop.
    const SampleSlot& whine = e.Samples[Engine::WhineSample];
    const float hz = source["whine"][1] * source["whine_recorded_rpm"][0] / 60.0f;
    EXPECT_NEAR(SignChanges(whine), 2.0f * hz * (float)whine.Count / (float)SampleRate, 2.0f);
  }
}

namespace {

struct BrokenSource {
  const char* Code;
  const char* From;  // text of the source replaced by To
  const char* To;
  const char* Said;  // what the builder says besides the file's name
};

// The builder run on a copy of content/ in which one change is made to one
// car's engine-sound source: its exit status, what it said on stderr and
// whether that car's and another car's engine files were written.
struct BrokenBuild {
  int Status = -1;
  std::string Said;
  bool CarWritten = false, OtherWritten = false;
};

BrokenBuild BuildWith(const BrokenSource& change) {
  TempProgramFolder folder;
  const fs::path root = folder.Path();
  fs::copy(fs::path(KIVORA_SOURCE_DIR) / "content", root / "content", fs::copy_options::recursive);
  const fs::path file = root / "content" / "engine_sounds" / (std::string(change.Code) + ".txt");
  std::string text = ReadWhole(file);
  const size_t at = text.find(change.From);
  EXPECT_NE(at, std::string::npos) << change.From;
  if (at != std::string::npos) text.replace(at, strlen(change.From), change.To);
  std::ofstream(file, std::ios::binary) << text;
  const fs::path game = root / "game";
  fs::create_directories(game);
  const std::string cmd = std::string("'") + KIVORA_BINARY_DIR + "/kivora_content' '" + (root / "content").string() +
                          "' '" + game.string() + "' >/dev/null 2>'" + (root / "said.txt").string() + "'";
  const int raw = system(cmd.c_str());
  BrokenBuild result;
  result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.Said = ReadWhole(root / "said.txt");
  result.CarWritten = fs::exists(game / "data" / "engine" / (std::string(change.Code) + "_default.eng"));
  result.OtherWritten = fs::exists(game / "data" / "engine" / "HMD_default.eng");
  return result;
}

}  // namespace

TEST(DefaultEngineFiles, BrokenSourceStopsTheBuildAndNamesTheFile) {
  const BrokenSource cases[] = {
      {"PDA", "pipe_tone 42", "pipe_tone 60", "pipe_tone 60"},            // out of range
      {"PDA", "silencers 0.3\n", "", "gives no silencers"},               // missing value
      {"PDA", "pulse 1024", "pulse 100000", "pulse 100000"},              // too many frames
      {"PDA", "whine 4096 19", "whine 4096 19 7", "whine 4096 19 7"},     // a figure too many
      {"PDA", "pipe_tone 42", "pipe_tone 42\npipe_tone 41", "pipe_tone 41"},  // stated twice
      {"PDA", "# The sound block", "turbo_volume 1", "turbo_volume 1"},   // turbo value, no turbo
      {"PDA", "# Samples", "turbo 4096 4000 0.3\n#", "turbo 4096"},      // turbo sample, no turbo
      {"VNT", "dump_valve 6144", "# dump_valve 6144", "gives no dump_valve sample"},
      {"VNT", "turbo_volume 1\n", "", "gives no turbo_volume"},
  };
  for (const BrokenSource& c : cases) {
    SCOPED_TRACE(std::string(c.Code) + ": " + c.To);
    const BrokenBuild b = BuildWith(c);
    EXPECT_NE(b.Status, 0);
    EXPECT_NE(b.Said.find(std::string("engine_sounds/") + c.Code + ".txt"), std::string::npos) << b.Said;
    EXPECT_NE(b.Said.find(c.Said), std::string::npos) << b.Said;
    EXPECT_FALSE(b.CarWritten);
    EXPECT_TRUE(b.OtherWritten);
  }
}
