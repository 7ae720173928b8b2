// The generated default engine files, read back as a car reads them: the
// sound block and the sample slots are those of content/engine_sounds, the
// turbo's slots are filled exactly for turbocharged engines, and the samples
// are sound: in range, audible, loops that join, one-shots that end quietly,
// the gear whine at its stated pitch.
#include <gtest/gtest.h>

#include <cmath>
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

namespace {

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
         slot == Engine::TurboSample;
}

void ExpectSoundSample(const SampleSlot& s, int slot) {
  float peak = 0, widestStep = 0;
  for (int i = 0; i < s.Count; ++i) {
    ASSERT_TRUE(std::isfinite(s.Data[i])) << i;
    peak = std::fmax(peak, std::fabs(s.Data[i]));
    if (i > 0) widestStep = std::fmax(widestStep, std::fabs(s.Data[i] - s.Data[i - 1]));
  }
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.5f);
  if (IsLoop(slot))  // the end joins the start no harder than any two neighbours join
    EXPECT_LE(std::fabs(s.Data[0] - s.Data[s.Count - 1]), widestStep * 1.01f);
  else
    EXPECT_LT(std::fabs(s.Data[s.Count - 1]), 0.01f);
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
