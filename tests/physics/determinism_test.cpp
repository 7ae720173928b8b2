/*
 * Runs one scene of tumbling bodies again and again and compares the state hashes. FillScene gives
 * the same start each time and RunScene steps it and returns the hash, while the tests vary only
 * the surroundings: a second run, a child process, the memory under the scene, the rounding mode.
 * No expected hash is written down, so runs are judged only against each other.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <new>

#include "test_support/child_process.h"
#include "test_support/physics_scene.h"

namespace {

// Knocked objects falling onto each other and the ground, and free boxes
// tumbling into them.
void FillScene(PhysicsScene& scene) {
  for (int i = 0; i < 6; ++i) {
    PlacedObject* o = scene.Flat->AddMovable(CylinderProfile(0.3f, 0.5f), 0.4f * (float)i, 0.1f * (float)i, 0.6f * (float)i);
    scene.Knock(o);
    o->Body->Velocity = Vec3{0.3f * (float)(i - 2), 0.5f, 0.0f};
    o->Body->AngularMomentum = Vec3{0.2f, -0.1f * (float)i, 0.05f};
  }
  for (int i = 0; i < 4; ++i) {
    RigidBody* b = scene.AddBox(-3.0f + 0.7f * (float)i, 1.0f, 2.0f + 1.2f * (float)i, 0.3f);
    b->Velocity = Vec3{2.0f, -0.3f * (float)i, 0.0f};
    b->AngularMomentum = Vec3{1.0f, 0.5f, -0.3f * (float)i};
  }
}

uint64_t RunScene(PhysicsScene& scene, int steps) {
  FillScene(scene);
  scene.Step(steps);
  return scene.StateHash();
}

uint64_t RunInFilledMemory(unsigned char fill, int steps) {
  // The scene is built over a known byte pattern, so a member read before it is set could differ
  // between the 0x00 and 0xA5 runs. Only the object's own bytes are filled, not what it allocates.
  alignas(PhysicsScene) static unsigned char storage[sizeof(PhysicsScene)];
  memset(storage, fill, sizeof storage);
  PhysicsScene* scene = new (storage) PhysicsScene();
  const uint64_t hash = RunScene(*scene, steps);
  scene->~PhysicsScene();
  return hash;
}

TEST(PhysicsDeterminism, SameHashTwiceInASecondProcessAndWhateverTheMemory) {
  const int steps = 10000;
  uint64_t first, second;
  {
    PhysicsScene scene;
    first = RunScene(scene, steps);
  }
  {
    PhysicsScene scene;
    second = RunScene(scene, steps);
  }
  EXPECT_EQ(first, second);
  EXPECT_EQ(RunInChildProcess([&] {
              PhysicsScene scene;
              return RunScene(scene, steps);
            }),
            first);
  EXPECT_EQ(RunInFilledMemory(0x00, steps), first);
  EXPECT_EQ(RunInFilledMemory(0xA5, steps), first);
}

// A library that switched on flush-to-zero or another rounding mode does not
// change the results.
TEST(PhysicsDeterminism, FloatStateIsSetForEveryStep) {
  uint64_t plain;
  {
    PhysicsScene scene;
    plain = RunScene(scene, 300);
  }
  PhysicsScene scene;
  FillScene(scene);
  for (int i = 0; i < 300; ++i) {
    // Spoiled again before each step, because a step leaves the mode at nearest and a single
    // change would reach only the first.
    fesetround(FE_TOWARDZERO);
    scene.Step();
  }
  EXPECT_EQ(fegetround(), FE_TONEAREST);  // left in the default state
  EXPECT_EQ(scene.StateHash(), plain);
}

}  // namespace
