// The engine heard in a session: a car on the first venue, the frame's
// listener on it, the stream filled after each physics step and played
// through the sound device's feed (the test backend) as the device would.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "race/game_session.h"
#include "race/race.h"
#include "sound/sample_table.h"
#include "sound_fixture.h"
#include "test_support/venue_session.h"

namespace {

class EngineInSessionTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    SoundScene.Prepared = SoundScene.Live = 0;  // the session makes them
  }
  void TearDown() override {
    FreeInterfaceSamples();
    SoundFixture::TearDown();
  }
  // Frames of 10 ms, each followed by 441 frames of the device's feed; the
  // engine speed of each frame is kept beside its sound.
  void Play(VenueSession& venue, int frames) {
    for (int i = 0; i < frames; ++i) {
      venue.Frames(1);
      int16_t block[441 * 2];
      AudioTestFeed(block, 441);
      for (int f = 0; f < 441; ++f) Left.push_back(block[f * 2]);
      Rpm.push_back(venue.Driven()->CarEngine.Speed * 60.0f / 6.2831853f);
    }
  }
  // The strongest frequency between lo and hi Hz over `frames` output frames
  // from `at`, by a Hann-windowed transform tried every 0.25 Hz.
  double Strongest(size_t at, size_t frames, double lo, double hi) const {
    double best = 0, bestPower = -1;
    for (double f = lo; f <= hi; f += 0.25) {
      double re = 0, im = 0;
      for (size_t n = 0; n < frames; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (double)n / (double)(frames - 1));
        const double a = 2 * M_PI * f * (double)n / 44100.0;
        re += w * Left[at + n] * std::cos(a);
        im += w * Left[at + n] * std::sin(a);
      }
      if (re * re + im * im > bestPower) {
        bestPower = re * re + im * im;
        best = f;
      }
    }
    return best;
  }
  // The sound's spectrogram (0-800 Hz upwards, time to the right, 23 ms a
  // column), its level in decibels as grey, saved as a PNG file.
  int SaveSpectrogram(const std::string& path) const {
    const int window = 2048, hop = 1024, rows = 200;
    const int columns = (int)((Left.size() - window) / hop);
    std::vector<double> power((size_t)(rows * columns));
    double top = 1e-9;
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r) {
        // Goertzel at r x 4 Hz over a Hann window.
        const double w = 2 * M_PI * 4.0 * r / 44100.0, k = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (int n = 0; n < window; ++n) {
          const double x = Left[(size_t)(c * hop + n)] * (0.5 - 0.5 * std::cos(2 * M_PI * n / (window - 1)));
          const double s0 = x + k * s1 - s2;
          s2 = s1;
          s1 = s0;
        }
        const double p = s1 * s1 + s2 * s2 - k * s1 * s2;
        power[(size_t)(r * columns + c)] = p;
        top = std::fmax(top, p);
      }
    std::vector<uint8_t> grey((size_t)(rows * columns));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const double db = 10 * std::log10(power[(size_t)(r * columns + c)] / top + 1e-12);  // 0 at the loudest
        grey[(size_t)((rows - 1 - r) * columns + c)] = (uint8_t)std::lrint(std::fmax(0.0, 255.0 + db * 255.0 / 60.0));
      }
    return stbi_write_png(path.c_str(), columns, rows, 1, grey.data(), columns);
  }
  double Rms(size_t at, size_t frames) const {
    double e = 0;
    for (size_t n = 0; n < frames; ++n) e += (double)Left[at + n] * Left[at + n];
    return std::sqrt(e / (double)frames);
  }
  // Mean engine speed and its spread over the frames whose sound starts at `at`
  // (the stream plays a lead behind the step that mixed it).
  void RpmOver(size_t at, size_t frames, double* mean, double* spread) const {
    const size_t lead = (size_t)std::lrint(Config::SoundDelay * 44100.0f) / 441 + 1;
    const size_t first = at / 441 - lead, last = (at + frames) / 441 - lead;
    double lo = 1e9, hi = 0, sum = 0;
    for (size_t i = first; i < last; ++i) {
      sum += Rpm[i];
      lo = std::fmin(lo, Rpm[i]);
      hi = std::fmax(hi, Rpm[i]);
    }
    *mean = sum / (double)(last - first);
    *spread = hi - lo;
  }

  std::vector<int16_t> Left;
  std::vector<double> Rpm;
};

TEST_F(EngineInSessionTest, TheEngineIsHeardAndItsPitchFollowsTheRevs) {
  VenueSession venue("KM7", 0);
  ASSERT_TRUE(venue.Ready());
  LoadInterfaceSamples();
  Car* car = venue.Driven();
  const int cylinders = car->CarEngine.Cylinders;
  // Idle on the grid, then the throttle held part open in neutral: the
  // engine sweeps up to its governed speed.
  venue.Rig->SetScript({{0, 0.0f, 1.0f, 0.0f, 0, 0}, {300, 0.3f, 1.0f, 0.0f, 0, 0}});
  Play(venue, 700);
  ASSERT_TRUE(StreamRunning) << "the stream runs once the listener is placed";
  double idleRpm = 0, idleRms = 0;
  for (const size_t from : {150, 600}) {
    const size_t at = from * 441, frames = 16384;
    double rpm, spread;
    RpmOver(at, frames, &rpm, &spread);
    const double expected = cylinders * rpm / 120.0;
    const double heard = Strongest(at, frames, expected * 0.7, expected * 1.4);
    EXPECT_LT(spread, rpm * 0.02) << "a steady engine speed";
    EXPECT_NEAR(heard, expected, expected * 0.03) << "at step " << from;
    EXPECT_GT(Rms(at, frames), 50.0) << "heard";
    if (!idleRpm) {
      idleRpm = rpm;
      idleRms = Rms(at, frames);
    } else {
      EXPECT_GT(rpm, idleRpm * 1.5) << "the throttle raised the revs";
      EXPECT_GT(Rms(at, frames), idleRms * 4) << "and the sound";
    }
  }
  EXPECT_NE(SaveSpectrogram(std::string(KIVORA_BINARY_DIR) + "/engine_sweep.png"), 0);
  // Paused: the frame stops the stream and the device plays silence at once.
  GamePaused = 1;
  const size_t paused = Left.size();
  Play(venue, 20);
  GamePaused = 0;
  EXPECT_FALSE(StreamRunning);
  EXPECT_EQ(Rms(paused, Left.size() - paused), 0.0);
}

}  // namespace
