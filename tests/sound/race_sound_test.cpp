// A race in the real program, heard: the program started headless with the
// sound device's test backend, a car on Gravenmoor's grid seen from the
// race's camera, the stream fed as the device would play it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/car.h"
#include "platform/audio_device.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/session_commands.h"
#include "sound/car_sound_scene.h"
#include "sound/sound_stream.h"
#include "test_support/race_program.h"

namespace {

TEST(RaceSound, TheRaceIsHeardFromTheCamera) {
  AudioUseTestBackend(1);
  {
    RaceProgram race;
    if (!race.Start(1)) {
      AudioUseTestBackend(0);
      GTEST_SKIP() << race.Why;
    }
    ASSERT_NE(race.CarAt(0), nullptr);
    SetViewMode(0);  // the chase camera: the trackside ones stand far off
    race.CarAt(0)->CarEngine.Start();  // as its driver's ignition would
    std::vector<int16_t> left;
    for (int i = 0; i < 300; ++i) {
      race.Frames(1, 10);
      int16_t block[441 * 2];
      AudioTestFeed(block, 441);
      for (int f = 0; f < 441; ++f) left.push_back(block[f * 2]);
    }
    EXPECT_TRUE(StreamRunning);
    EXPECT_EQ(Listener.ListenerCar, race.CarAt(0));
    const Car& car = *race.CarAt(0);
    const float away = std::hypot((Listener.Position.x - car.Position.x) / 65536.0f, (Listener.Position.y - car.Position.y) / 65536.0f);
    EXPECT_GT(away, 1.0f) << "the ear is at the chase camera, behind the car";
    double e = 0;
    for (size_t n = left.size() / 2; n < left.size(); ++n) e += (double)left[n] * left[n];
    const double rms = std::sqrt(e / (double)(left.size() / 2));
    RecordProperty("rms", std::to_string(rms));
    EXPECT_GT(rms, 20.0) << "the engine is heard";
  }
  AudioUseTestBackend(0);
}

}  // namespace
