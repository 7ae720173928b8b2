// Smoke particles: the store's size, ageing and death, the drift towards the
// wind, clearing, and the opacity near the camera.
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"
#include "frame/config_keys.h"
#include "graphics/draw_batches.h"
#include "graphics/particles.h"
#include "graphics/skid_marks.h"
#include "graphics/view.h"
#include "frame/globals.h"
#include "race/game_session.h"
#include "race/game_step.h"
#include "world/world.h"

namespace {

Colour4 Smoke(int opacity) {
  Colour4 c;
  SetColour4(&c, 100, 110, 120);
  c.Extra = (uint8_t)opacity;
  return c;
}

void AddAt(int32_t y, int32_t lifetime, const FixedVec& velocity = FixedVec{0, 0, 0}) {
  AddParticle(FixedVec{0, y, 0}, velocity, 65536, 65536, Smoke(255), lifetime);
}

}  // namespace

TEST(Particles, TheStoreHoldsAThousandAndTwentyFourAndClears) {
  ClearParticles();
  for (int i = 0; i < MaxParticles + 1; ++i) AddAt(i, 1000);
  EXPECT_EQ(ParticleCount, MaxParticles);
  EXPECT_EQ(Particles[MaxParticles - 1].Position.y, MaxParticles - 1);  // the 1025th was ignored
  ClearParticles();
  EXPECT_EQ(ParticleCount, 0);
}

TEST(Particles, AParticleDiesWhenTheSquareOfItsRemainingLifeIsSmall) {
  CurrentWorld = nullptr;
  ClearParticles();
  AddAt(0, 1000);
  int steps = 0;
  while (ParticleCount && steps < 200) {
    UpdateParticles();
    ++steps;
  }
  EXPECT_EQ(steps * 10, 880);  // (1 - 0.88)^2 < 1025 / 65536 < (1 - 0.87)^2
}

TEST(Particles, TheDeadAreReplacedByTheLastAndExaminedInTheSamePass) {
  ClearParticles();
  AddAt(1, 10);    // dies in the first step
  AddAt(2, 10);    // also dies: it moves into slot 0 and is examined there
  AddAt(3, 5000);
  UpdateParticles();
  ASSERT_EQ(ParticleCount, 1);
  EXPECT_EQ(Particles[0].Position.y, 3);
}

TEST(Particles, ShortOrEmptyLifetimesEndAtOnce) {
  ClearParticles();
  AddAt(0, 0);
  AddAt(0, 5);
  AddAt(0, -3);
  UpdateParticles();
  EXPECT_EQ(ParticleCount, 0);
}

TEST(Particles, VelocityFadesTowardsTheWind) {
  World world;
  world.Wind[0] = 2.0f;
  CurrentWorld = &world;
  ClearParticles();
  AddAt(0, 100000, FixedVec{10 * 65536, 0, 0});
  UpdateParticles();
  // Early in its life the particle keeps almost its own speed: 10 m/s for 10 ms.
  EXPECT_NEAR(Particles[0].Position.x / 65536.0, 0.1, 0.001);
  EXPECT_EQ(Particles[0].Velocity.x, 10 * 65536);  // the stored velocity stays
  for (int i = 0; i < 8000; ++i) UpdateParticles();
  const int32_t before = Particles[0].Position.x;
  UpdateParticles();
  // Late in its life it drifts nearly with the wind: 2 m/s + 8 m/s x (1 - 0.8002)^2.
  EXPECT_NEAR((Particles[0].Position.x - before) / 65536.0, 0.0232, 0.0005);
  CurrentWorld = nullptr;
}

using ParticleDrawTest = RecordingDeviceTest;

static uint32_t VertexColour(int i) {
  uint32_t colour;
  memcpy(&colour, Batch3D.vertices->buffer->data.data() + 24 * i + 12, 4);
  return colour;
}

TEST_F(ParticleDrawTest, NearParticlesFadeAndTheNearestAreNotDrawn) {
  Config::SmokeLOD = 1.0f;  // opacity base 255 - 96 = 159
  CameraMatrix = FixedTransform{{{65536, 0, 0, 0, 0, 65536, 0, 65536, 0}}, {0, 0, 0}};  // looking along +y
  ClearParticles();
  AddAt(32768, 1000000);       // 0.5 m: skipped
  AddAt(65536 * 3 / 2, 1000000);  // 1.5 m: half the base
  AddAt(65536 * 5, 1000000);   // 5 m: the whole base
  BeginFrame();
  DrawParticles();
  EndFrame();
  EXPECT_EQ(Batch3D.vertexCount, 0);  // flushed
  EXPECT_EQ(VertexColour(0) >> 24, 78u);  // 159 x 0.5, then x 255 / 256
  EXPECT_EQ(VertexColour(0) & 0xffffff, 0x646e78u);
  EXPECT_EQ(VertexColour(4) >> 24, 158u);  // 159 x 255 / 256
  CameraMatrix = FixedTransform{{{65536, 0, 0, 0, 65536, 0, 0, 0, 65536}}, {0, 0, 0}};
  ClearParticles();
}

TEST(Particles, TheStepAgesThemAndARaceStartClearsBothStores) {
  ClearParticles();
  AddAt(0, 1000);
  GameSession session{};
  session.Running = 1;
  GameState = 2;
  GameStep(&session, 2);
  GameState = 1;
  ASSERT_EQ(ParticleCount, 1);
  EXPECT_EQ(Particles[0].Age, 10);
  AddSkidMark(FixedVec{0, 0, 0}, FixedVec{65536, 0, 0}, 1.0f, -1, 0);
  StartRace(&session, 0, 0, 0);
  EXPECT_EQ(ParticleCount, 0);
  EXPECT_EQ(SkidCursor, 0);
}
