#include <gtest/gtest.h>

#include <cmath>

#include "ui/message_lines.h"
#include "physics/vec3_ops.h"
#include "test_support/physics_scene.h"

namespace {

float Z(const RigidBody* b) { return (float)b->Position.z * FixedToFloat; }
float X(const RigidBody* b) { return (float)b->Position.x * FixedToFloat; }

bool Listed(const PhysicsList& list, const RigidBody* body) {
  for (int i = 0; i < list.Count; ++i)
    if (list.Bodies[i] == body) return true;
  return false;
}

bool InGrid(const World& world, const WorldObject* object) {
  for (const GridNode* head : world.MovableGrid)
    for (const GridNode* n = head; n; n = n->Next)
      if (n->Object == object) return true;
  return false;
}

TEST(RigidBody, DroppedObjectSettlesRestsAndLeavesTheList) {
  PhysicsScene scene;
  PlacedObject* object = scene.Flat->AddMovable(CylinderProfile(0.3f, 0.5f), 10.0f, -20.0f, 1.0f);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(InGrid(scene.Flat->Track, object));
  scene.Knock(object);
  EXPECT_FALSE(InGrid(scene.Flat->Track, object));
  int steps = 0;
  while (Listed(scene.List, object->Body) && steps < 1000) {
    scene.Step();
    ++steps;
  }
  EXPECT_LT(steps, 1000);
  EXPECT_GT(steps, 40);  // it fell first
  const RigidBody* body = object->Body;
  EXPECT_EQ(body->Active, 0);
  EXPECT_TRUE(InGrid(scene.Flat->Track, object));
  EXPECT_NEAR(Z(body), 0.0f, 0.02f);  // standing on its base, the origin at the base
  EXPECT_NEAR(X(body), 10.0f, 0.05f);
  EXPECT_NEAR(body->Orientation.m[8], 1.0f, 1e-3f);  // upright
  EXPECT_EQ(object->Knocked, 1);
}

TEST(RigidBody, WithoutWorldBodiesMeetThePlane) {
  PhysicsScene scene(0);
  RigidBody* box = scene.AddBox(0.0f, 0.0f, 2.0f);
  scene.Step(300);
  EXPECT_NEAR(Z(box), 0.5f, 0.02f);
  EXPECT_LT(Dot(box->Velocity, box->Velocity), 0.01f);
}

TEST(RigidBody, TwoBodiesCollideAndSeparateWithMomentumKept) {
  PhysicsScene scene;
  scene.Flat->Track.Gravity = 0.0f;
  RigidBody* a = scene.AddBox(0.0f, 0.0f, 10.0f);
  RigidBody* b = scene.AddBox(3.0f, 0.1f, 10.0f);
  a->Velocity = Vec3{3.0f, 0.0f, 0.0f};
  const float m = a->Mass;
  ASSERT_FLOAT_EQ(b->Mass, m);
  const Vec3 before = (a->Velocity + b->Velocity) * m;
  Vec3 drag{};
  for (int i = 0; i < 150; ++i) {
    // Air drag of the step: -|v| v per body (no wind), taken at the step's start.
    drag += (a->Velocity * -Length(a->Velocity) + b->Velocity * -Length(b->Velocity)) * 0.01f;
    scene.Step();
  }
  const Vec3 after = (a->Velocity + b->Velocity) * m;
  EXPECT_NEAR(after.x, before.x + drag.x, 0.1f * std::fabs(drag.x) + 0.5f);
  EXPECT_NEAR(after.y, before.y + drag.y, 0.5f);
  EXPECT_NEAR(after.z, before.z + drag.z, 0.5f);
  // They met and now part: the struck box moves on faster than the striker.
  EXPECT_GT(b->Velocity.x, 1.0f);
  EXPECT_LT(a->Velocity.x, b->Velocity.x);
  EXPECT_GT(X(b) - X(a), 1.0f);
}

TEST(RigidBody, StackStaysAStack) {
  PhysicsScene scene;
  PlacedObject* objects[3];
  for (int i = 0; i < 3; ++i) {
    objects[i] = scene.Flat->AddMovable(CylinderProfile(0.3f, 0.5f), 0.0f, 0.0f, 0.51f * (float)i);
    ASSERT_NE(objects[i], nullptr);
    scene.Knock(objects[i]);
  }
  scene.Step(800);
  for (int i = 0; i < 3; ++i) {
    const RigidBody* body = objects[i]->Body;
    EXPECT_NEAR(Z(body), 0.5f * (float)i, 0.03f) << i;
    EXPECT_NEAR(X(body), 0.0f, 0.03f) << i;
    EXPECT_NEAR(body->Orientation.m[8], 1.0f, 1e-3f) << i;
  }
  EXPECT_EQ(scene.List.Count, 0);  // all at rest again
}

TEST(RigidBody, BodyBelowTwentyMetresLeavesTheList) {
  PhysicsScene scene;
  // The ground ends at x = 100 m; the box lies wholly beyond its edge but near
  // enough that the ground is gathered, so the bare plane is not used.
  delete scene.Flat;
  scene.Flat = new FlatWorld(100.0f);
  CurrentWorld = &scene.Flat->Track;
  RigidBody* box = scene.AddBox(100.6f, 0.0f, 1.0f);
  int steps = 0;
  while (Listed(scene.List, box) && steps < 500) {
    scene.Step();
    ++steps;
  }
  EXPECT_LT(steps, 500);
  EXPECT_LT(Z(box), -20.0f);
  EXPECT_GT(Z(box), -21.0f);
}

TEST(PhysicsStep, TooManyObjectsIsShownOnceUntilTheCrowdThins) {
  PhysicsScene scene;
  scene.Flat->Track.Gravity = 0.0f;
  for (int i = 0; i < 64; ++i) scene.AddBox(-300.0f + 5.0f * (float)i, 100.0f, 30.0f);
  PlacedObject* near = scene.Flat->AddMovable(CylinderProfile(0.3f, 0.5f), -300.0f, 100.0f, 29.0f);
  PlacedObject* second = scene.Flat->AddMovable(CylinderProfile(0.3f, 0.5f), -295.0f, 100.0f, 29.0f);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(second, nullptr);
  ClearMessages();
  const int before = NextMessageSerial;
  scene.Step(3);
  EXPECT_EQ(NextMessageSerial, before + 1);
  EXPECT_STREQ(ShownMessages[0].Text, "Too many physics objects");
  EXPECT_EQ(scene.List.Count, 64);
  EXPECT_FALSE(Listed(scene.List, near->Body));
  EXPECT_EQ(scene.List.Report, 0);

  // 23 bodies: the two resting objects come in (25), so the message stays off;
  // at rest, they leave again at the end of the step.
  scene.List.Count = 23;
  scene.Step();
  EXPECT_EQ(scene.List.Count, 23);
  EXPECT_EQ(scene.List.Report, 0);
  // 22 bodies: 24 after the broad phase, and the message is armed again.
  scene.List.Count = 22;
  scene.Step();
  EXPECT_EQ(scene.List.Report, 1);
  EXPECT_EQ(NextMessageSerial, before + 1);
}

TEST(PhysicsList, AddRemoveKeepOrder) {
  PhysicsList list;
  RigidBody bodies[65];
  for (RigidBody& b : bodies) EXPECT_EQ(list.Add(&b), &b == &bodies[64] ? 0 : 1);
  EXPECT_EQ(list.Count, 64);
  EXPECT_EQ(list.Remove(&bodies[10]), 1);
  EXPECT_EQ(list.Bodies[10], &bodies[11]);
  EXPECT_EQ(list.Bodies[62], &bodies[63]);
  EXPECT_EQ(list.Remove(&bodies[10]), 0);
  list.Report = 0;
  list.Clear();
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Report, 1);
}

TEST(RigidBody, GroundPlaneAndHullCrossings) {
  // A spoke crossing the plane: the fraction beyond it.
  HitBlock hit{};
  hit.End = FixedVec{5, 6, -65536 / 4};
  hit.Spoke = FixedVec{0, 0, -65536};
  ContactPoint::HitGroundPlane(hit);
  EXPECT_EQ(hit.Best, 16384);
  EXPECT_EQ(hit.HitPosition.z, 0);
  // A shallower crossing does not replace it, nor does an equal one.
  HitBlock again = hit;
  again.End.z = -65536 / 8;
  ContactPoint::HitGroundPlane(again);
  EXPECT_EQ(again.Best, 16384);
  // A spoke of 64 units or less finds nothing.
  HitBlock shortSpoke{};
  shortSpoke.End = FixedVec{0, 0, -10};
  shortSpoke.Spoke = FixedVec{0, 0, -64};
  ContactPoint::HitGroundPlane(shortSpoke);
  EXPECT_EQ(shortSpoke.Best, 0);

  // A point dropped into the top of a box hull.
  PhysicsScene scene(0);
  RigidBody* box = scene.AddBox(0.0f, 0.0f, 0.0f);
  HitBlock into{};
  into.End = FixedVec{FloatToFixed(0.1f), FloatToFixed(0.2f), FloatToFixed(0.4f)};
  into.Spoke = FixedVec{0, 0, FloatToFixed(-0.5f)};
  box->CollidePoint(into);
  EXPECT_EQ(into.TouchedBody, box);
  EXPECT_NEAR((float)into.Best * FixedToFloat, 0.2f, 1e-4f);
  EXPECT_NEAR((float)into.HitPosition.z * FixedToFloat, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(into.HitNormal.z, 1.0f);
}

// A body turning slowly turns by its rate times the time, however slow: a
// yaw of a few hundredths of a radian per second (a car drifting off its
// line, a settling object) is not lost in the 0.0005 s sub-steps.
TEST(RigidBody, SlowTurnsAreIntegrated) {
  for (const float rate : {0.001f, 0.01f, 0.05f, 0.5f}) {
    SCOPED_TRACE(rate);
    PhysicsScene scene(0);
    RigidBody* box = scene.AddBox(0.0f, 0.0f, 2.0f);
    Vec3 wanted{0.0f, 0.0f, rate}, local;
    box->Inertia.TimesVec(wanted, local);  // the orientation is the identity
    box->AngularMomentum = local;
    Vec3 omega{};
    for (int i = 0; i < 2000; ++i) box->IntegrateRotation(0.0005f, omega);  // one second
    EXPECT_NEAR(omega.z, rate, 1e-4f * rate);
    EXPECT_NEAR(std::atan2(box->Orientation.m[3], box->Orientation.m[0]), rate, 1e-3f * rate);
  }
}

}  // namespace

namespace {

TEST(RigidBody, ARadiusObjectStopsABodyThatRunsIntoIt) {
  // A post's radius byte counts centimetres; 0 stands for no post.
  for (int radius : {30, 0}) {
    SCOPED_TRACE(radius);
    PhysicsScene scene;
    World& w = scene.Flat->Track;
    w.Gravity = 0.0f;
    PlacedObject* post = new PlacedObject();
    post->X = FloatToFixed(5.0f), post->Y = 0;
    post->RadiusByte = (uint8_t)radius;
    w.Objects[w.ObjectCount++] = post;
    w.BuildMapSquares();
    // Off the middle of its face: the spoke to the post meets a triangle,
    // not the diagonal between two.
    RigidBody* box = scene.AddBox(0.0f, 0.2f, 1.0f, 0.5f);
    box->Velocity = Vec3{5.0f, 0.0f, 0.0f};
    scene.Step(300);
    if (radius)
      EXPECT_LT(X(box), 5.0f - 0.3f) << "held off by the post";
    else
      EXPECT_GT(X(box), 10.0f) << "nothing in the way";
    w.DeleteObject(w.ObjectCount - 1);
    w.BuildMapSquares();
  }
}

}  // namespace
