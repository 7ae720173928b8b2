// A car in a race on Gravenmoor drives into a tyre stack: the stack is
// knocked, moves with its body, and the race scene draws it there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>


#include "frame/globals.h"
#include "graphics/view.h"
#include "physics/car.h"
#include "physics/rigid_body.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/session_commands.h"
#include "test_support/race_program.h"
#include "world/placed_object.h"
#include "world/world.h"

namespace {

int Difference(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8) d += std::abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff));
  return d;
}

int ChangedAround(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w, int h, int x, int y, int r) {
  int n = 0;
  for (int j = y - r; j <= y + r; ++j)
    for (int i = x - r; i <= x + r; ++i)
      if (i >= 0 && j >= 0 && i < w && j < h && Difference(a[(size_t)j * w + i], b[(size_t)j * w + i]) > 8) ++n;
  return n;
}

double Metres(int32_t a, int32_t b) { return (a - (double)b) / 65536.0; }

TEST(RaceKnock, ACarDrivenIntoATyreStackKnocksItAndTheNextFrameDrawsItAtItsBody) {
  RaceProgram race;
  if (!race.Start(1)) GTEST_SKIP() << race.Why;
  race.Frames(150, 20);  // the car loads and waits for the lights
  Car* car = race.CarAt(0);
  ASSERT_TRUE(car);
  World* world = CurrentWorld;
  ASSERT_TRUE(world);
  ASSERT_GT(world->MovableCount, 0) << "the race start gave the venue's cones and tyre stacks bodies";
  // Three tyre stacks move across the road 8 m ahead of the car on the
  // grid, as a layout would place them, and the grid is built again.
  PlacedObject* stacks[3]{};
  FixedVec placed[3]{};
  int found = 0;
  for (int i = 0; i < world->MovableCount && found < 3; ++i) {
    PlacedObject* o = static_cast<PlacedObject*>(world->Movables[i]);
    if (o->DuplicatorIndex == 1) stacks[found++] = o;
  }
  ASSERT_EQ(found, 3);
  const float* m = car->Orientation.m;
  for (int k = 0; k < 3; ++k) {
    PlacedObject* o = stacks[k];
    const float side = (float)(k - 1);
    o->X = car->Position.x + FloatToFixed(8.0f * m[1] + side * m[0]);
    o->Y = car->Position.y + FloatToFixed(8.0f * m[4] + side * m[3]);
    o->PlacedZ = GetGroundBelow(o->X, o->Y, car->Position.z, 0);
    o->Height = o->PlacedZ / 65536.0f;
    o->Prepare();
  }
  world->RebuildGrid();
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(stacks[k]->Body);
    placed[k] = stacks[k]->Body->Position;
  }

  // The lights go green and the driver sets off straight into them.
  PlacedObject* stack = nullptr;
  FixedVec at0{};
  int frames = 0;
  for (; frames < 600 && !stack; ++frames) {
    race.Frames(1, 20);
    for (int k = 0; k < 3 && !stack; ++k) {
      const RigidBody* b = stacks[k]->Body;
      if (stacks[k]->Knocked && b && std::hypot(Metres(b->Position.x, placed[k].x), Metres(b->Position.y, placed[k].y)) > 1.0)
        stack = stacks[k], at0 = placed[k];
    }
  }
  ASSERT_TRUE(stack) << "no stack was knocked";
  const FixedVec placedAt = at0;
  EXPECT_TRUE(PlacedObject::IsMoving(stack));

  // The view from high above, the cars standing: with and without the
  // stack's own drawing.
  SetViewMode(1);
  GamePaused = 1;
  race.Frames(3, 20);
  ASSERT_TRUE(race.Pixels());
  race.Save("race_knock.png");
  const std::vector<uint32_t> with = race.Shot;
  const FixedVec at = stack->Body->Position;
  int x = 0, y = 0;
  ASSERT_TRUE(race.Project(at.x, at.y, at.z + FloatToFixed(0.4f), &x, &y));
  stack->Waiting = 1;  // parked: not drawn at its body
  race.Frames(1, 20);
  ASSERT_TRUE(race.Pixels());
  stack->Waiting = 0;
  GamePaused = 0;
  EXPECT_GT(ChangedAround(with, race.Shot, race.Width, race.Height, x, y, 4), 4) << "drawn at its body";
  int px = 0, py = 0;
  if (race.Project(placedAt.x, placedAt.y, placedAt.z + FloatToFixed(0.4f), &px, &py) &&
      std::hypot(px - x, py - y) > 10)
    EXPECT_EQ(ChangedAround(with, race.Shot, race.Width, race.Height, px, py, 2), 0) << "not at its place";
}

}  // namespace
