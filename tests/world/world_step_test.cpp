// The world step: the start lights' timing and the wind's drift.
#include <gtest/gtest.h>

#include <cmath>

#include <memory>

#include "world/placed_object.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

// The LightClock (ms) at which each lamp came on, -1 when it did not.
struct LampTimes {
  int at[4]{-1, -1, -1, -1};
};
LampTimes RunLights(World& w, int steps) {
  LampTimes t;
  for (int i = 0; i < steps; ++i) {
    const uint32_t clock = w.LightClock;
    w.Step();
    for (int k = 0; k < 4; ++k)
      if (t.at[k] < 0 && w.Lamps[k].Lit) t.at[k] = (int)clock;
  }
  return t;
}

TEST(StartLights, RedsLightASecondApartAndGreenEndsTheDelay) {
  struct Case {
    int length, delay;
    int red1, red2, red3, green;
  } cases[] = {
      {5, 6, 3000, 4000, 5000, 6000},
      {5, 10, 7000, 8000, 9000, 10000},
      {5, 2, 0, 1000, 2000, 3000},  // too short a delay lights the first red at once
      {0, 6, -1, -1, -1, 0},        // practice: green from the start
  };
  for (const Case& c : cases) {
    World w;
    w.InitWind(c.length, c.delay, 0, 0);
    LampTimes t = RunLights(w, 1200);
    if (c.length == 0) {
      EXPECT_EQ(w.LightState, 4);
      EXPECT_TRUE(w.Lamps[3].Lit);
      EXPECT_FALSE(w.Lamps[0].Lit);
      continue;
    }
    EXPECT_EQ(t.at[0], c.red1) << c.delay;
    EXPECT_EQ(t.at[1], c.red2) << c.delay;
    EXPECT_EQ(t.at[2], c.red3) << c.delay;
    EXPECT_EQ(t.at[3], c.green) << c.delay;
    EXPECT_EQ(w.LightState, 4);
    // At green the reds go out.
    EXPECT_FALSE(w.Lamps[0].Lit || w.Lamps[1].Lit || w.Lamps[2].Lit);
  }
}

TEST(Wind, NoWindSettingKeepsTheAirStill) {
  World w;
  WorldRandom = 1234;
  w.InitWind(3, 6, 0, 0);
  for (int i = 0; i < 3000; ++i) {
    w.Step();
    ASSERT_EQ(w.Wind[0], 0.0f);
    ASSERT_EQ(w.Wind[1], 0.0f);
  }
}

TEST(Wind, TheWindDriftsWithinItsBoundsAndAgreesFromTheSameSeed) {
  World a, b;
  a.SetWind(4.0f, 1.0f);
  b.SetWind(4.0f, 1.0f);
  WorldRandom = 777;
  float minSpeed = 99, maxSpeed = 0, minDir = 99, maxDir = -99;
  std::vector<float> first;
  for (int i = 0; i < 20000; ++i) {
    a.Step();
    minSpeed = std::fmin(minSpeed, a.WindSpeed), maxSpeed = std::fmax(maxSpeed, a.WindSpeed);
    minDir = std::fmin(minDir, a.WindDir), maxDir = std::fmax(maxDir, a.WindDir);
    EXPECT_NEAR(std::hypot(a.Wind[0], a.Wind[1]), a.WindSpeed, 1e-4f);
    first.push_back(a.Wind[0]);
  }
  EXPECT_GE(minSpeed, 2.0f);
  EXPECT_LE(maxSpeed, 6.0f);
  EXPECT_GE(minDir, 1.0f - (float)M_PI / 4 - 1e-6f);
  EXPECT_LE(maxDir, 1.0f + (float)M_PI / 4 + 1e-6f);
  EXPECT_LT(minSpeed, 3.5f);  // it does move
  WorldRandom = 777;
  for (int i = 0; i < 20000; ++i) {
    b.Step();
    ASSERT_EQ(b.Wind[0], first[i]) << i;
  }
}

TEST(Wind, PickedWindsLieInTheirRangesAndBadValuesAreCalm) {
  WorldRandom = 99;
  for (int i = 0; i < 2000; ++i) {
    float speed, direction;
    PickWind(1, &speed, &direction);
    ASSERT_GE(speed, 1.0f);
    ASSERT_LT(speed, 8.0f);
    ASSERT_GE(direction, -(float)M_PI);
    ASSERT_LE(direction, (float)M_PI);
    PickWind(2, &speed, &direction);
    ASSERT_GE(speed, 8.0f);
    ASSERT_LT(speed, 16.0f);
  }
  World w;
  const float bad[][2] = {{-3.0f, 0.5f}, {NAN, 0.5f}, {INFINITY, 0.5f}, {5.0f, NAN}, {5.0f, -INFINITY}};
  for (const auto& v : bad) {
    w.SetWind(v[0], v[1]);
    EXPECT_TRUE(std::isfinite(w.Wind[0]) && std::isfinite(w.Wind[1]));
    EXPECT_TRUE(w.WindSpeed == 0.0f || w.WindDir == 0.0f);
    for (int i = 0; i < 100; ++i) w.Step();
    EXPECT_TRUE(std::isfinite(w.Wind[0]) && std::isfinite(w.Wind[1]));
  }
}

}  // namespace

TEST(StartLights, TheGantryModelCarriesTheLampsAndDisagreeingCarriersShowNone) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->LampModel, 5);
  ASSERT_EQ(w->LampCarrierCount, 1);
  for (int lamp = 0; lamp < 4; ++lamp) ASSERT_TRUE(w->Lamps[lamp].Words[0]) << lamp;
  // The off colours come from the model, the second and third reds the first's.
  EXPECT_EQ(w->Lamps[0].Off.R, 50);
  EXPECT_EQ(w->Lamps[2].Off.R, w->Lamps[0].Off.R);
  EXPECT_EQ(w->Lamps[3].Off.G, 50);
  // Without a race green is on; a lamp writes its colour into its words.
  EXPECT_EQ(w->Lamps[3].Words[0]->G, w->LampOn[3].G);
  w->SetLamp(0, 1);
  EXPECT_EQ(w->Lamps[0].Words[0]->R, w->LampOn[0].R);
  w->SetLamp(0, 0);
  EXPECT_EQ(w->Lamps[0].Words[0]->R, 50);
  // A second carrier of another model: no lamp is shown by any.
  PlacedObject other;
  other.PlacedFlags = PlacedObject::LampCarrier | 8;
  other.DuplicatorIndex = 4;
  w->RegisterPlacedObject(&other);
  EXPECT_EQ(w->LampModel, -2);
  EXPECT_EQ(w->LampCarrierCount, 0);
  EXPECT_EQ(w->Lamps[0].Words[0], nullptr);
  w->RegisterPlacedObject(w->LampCarriers[0] ? w->LampCarriers[0] : &other);
  EXPECT_EQ(w->LampModel, -2);
  // Choosing a configuration finds them again (Rallycross has its gantry).
  w->SetConfig(2, 0);
  EXPECT_EQ(w->LampModel, 5);
  EXPECT_EQ(w->LampCarrierCount, 1);
}
