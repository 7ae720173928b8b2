// The generated samples of "data\sound", read back as the program reads them:
// every one loads, the loops join without a click, horns last a second, and
// the road loops rise in pitch with the slip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/paths.h"
#include "sound/sample_table.h"
#include "sound/wav_file.h"

namespace {

class SoundSamplesContent : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = ProgramFolder();
    SetProgramFolder(KIVORA_GAME_DIR);
    LoadInterfaceSamples();
  }
  void TearDown() override {
    FreeInterfaceSamples();
    SetProgramFolder(old_);
  }
  std::string old_;
};

// The root-mean-square frequency of a wave (Hz), from its differences.
double RmsFrequency(const WaveSample& s) {
  double x2 = 0, d2 = 0;
  for (int i = 1; i < s.Count; ++i) {
    const double d = (double)s.Data[i] - s.Data[i - 1];
    x2 += (double)s.Data[i] * s.Data[i];
    d2 += d * d;
  }
  return 44100.0 / 3.14159265 * std::asin(std::sqrt(d2 / x2) / 2.0);
}

TEST_F(SoundSamplesContent, EveryWaveLoadsAndLoopsJoin) {
  for (int i = 0; i < SampleCount; ++i) {
    const WaveSample& s = Samples[i];
    ASSERT_NE(s.Data, nullptr) << SampleNames[i];
    EXPECT_EQ(s.Stereo, 0) << SampleNames[i];
    int peak = 0, widest = 0;
    for (int k = 0; k < s.Count; ++k) {
      peak = std::max(peak, std::abs((int)s.Data[k]));
      if (k) widest = std::max(widest, std::abs(s.Data[k] - s.Data[k - 1]));
    }
    EXPECT_GT(peak, 8000) << SampleNames[i];  // audible
    if (i >= FirstLoopSample) {
      const int seam = std::abs(s.Data[0] - s.Data[s.Count - 1]);
      EXPECT_LE(seam, widest) << SampleNames[i] << ": the loop clicks";
    } else {
      EXPECT_LT(std::abs((int)s.Data[s.Count - 1]), 200) << SampleNames[i] << " ends on silence";
    }
  }
  for (int h = SampleHorn1; h <= SampleHorn5; ++h) EXPECT_EQ(Samples[h].Count, 44100) << SampleNames[h];
}

TEST_F(SoundSamplesContent, RoadLoopsRiseWithTheSlip) {
  const double road = RmsFrequency(Samples[SampleRoad]);
  const double pre = RmsFrequency(Samples[SampleSkidRoadHeavyPre]);
  const double minor = RmsFrequency(Samples[SampleSkidRoadHeavyMinor]);
  const double major = RmsFrequency(Samples[SampleSkidRoadHeavyMajor]);
  EXPECT_LT(road, pre);
  EXPECT_LT(pre, minor);
  EXPECT_LT(minor, major);
}

}  // namespace
