// Movable placed objects on the generated venue: which objects get a body
// when the grid is built, the grid they rest in, and what frees them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "physics/rigid_body.h"
#include "test_support/last_message.h"
#include "ui/message_lines.h"
#include "venue_fixture.h"
#include "world/placed_object.h"
#include "world/polygon_shape.h"
#include "world/world.h"

namespace {

// Every object the grid's cells list, once each.
std::set<const WorldObject*> ObjectsInGrid(const World& w, int* nodes) {
  std::set<const WorldObject*> found;
  *nodes = 0;
  for (const GridNode* head : w.MovableGrid)
    for (const GridNode* n = head; n; n = n->Next) found.insert(n->Object), ++*nodes;
  return found;
}

// The GP track (or another configuration) loaded, the program's angle
// tables built as at start-up.
std::unique_ptr<World> Venue(int config = 1, int reversed = 0) {
  BuildTrigTables();
  return LoadGameVenue("Gravenmoor", config, reversed, 0);
}

int DuplicatorOf(const WorldObject* o) {
  WorldObject* object = const_cast<WorldObject*>(o);
  return object->GetType() == 4 ? static_cast<PlacedObject*>(object)->DuplicatorIndex : -1;
}

TEST(MovableObjects, TheVenuesConesAndTyreStacksGetBodiesAtRestInTheGrid) {
  const struct {
    int config, reversed;
    int movables;  // the source's rows: 8 tyre stacks and 6 cones round the GP track
  } cases[] = {{1, 0, 14}, {1, 1, 14}, {2, 0, 0}, {3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config * 10 + c.reversed);
    std::unique_ptr<World> w = Venue(c.config, c.reversed);
    ASSERT_TRUE(w);
    w->BuildGrid();
    ASSERT_EQ(w->MovableCount, c.movables);
    int nodes = 0;
    const std::set<const WorldObject*> inGrid = ObjectsInGrid(*w, &nodes);
    EXPECT_EQ(inGrid.size(), (size_t)c.movables);
    for (int i = 0; i < w->MovableCount; ++i) {
      const WorldObject* o = w->Movables[i];
      ASSERT_TRUE(o->Body);
      EXPECT_TRUE(inGrid.count(o));
      EXPECT_FALSE(o->Body->Active);
      EXPECT_GT(o->Body->Mass, 0.0f);
      // Built where it was placed, standing upright.
      EXPECT_EQ(o->Body->Position.x, o->X);
      EXPECT_EQ(o->Body->Position.y, o->Y);
      EXPECT_NEAR(o->Body->Orientation.m[8], 1.0f, 1e-4);
      const int d = DuplicatorOf(o);
      EXPECT_TRUE(d == 0 || d == 1) << d;
      // Movable of the second kind: woken by what touches it.
      EXPECT_EQ(o->Body->CollideBodies, 1);
    }
    // Markers, the gantry, pit boxes and every other object stay fixed.
    for (int i = 0; i < w->ObjectCount; ++i) {
      const WorldObject* o = w->Objects[i];
      if (!inGrid.count(o)) EXPECT_FALSE(o->Body) << i;
    }
    // Built again (the next race start), nothing is listed twice.
    w->BuildGrid();
    int again = 0;
    EXPECT_EQ(ObjectsInGrid(*w, &again).size(), (size_t)c.movables);
    EXPECT_EQ(again, nodes);
    w->FreeGrid();
    EXPECT_EQ(w->MovableCount, 0);
    EXPECT_TRUE(ObjectsInGrid(*w, &nodes).empty());
    for (int i = 0; i < w->ObjectCount; ++i) EXPECT_FALSE(w->Objects[i]->Body);
  }
}

// The first movable object of the loaded GP track.
PlacedObject* FirstMovable(World& w) {
  w.BuildGrid();
  return w.MovableCount ? static_cast<PlacedObject*>(w.Movables[0]) : nullptr;
}

TEST(MovableObjects, WhatKeepsAnObjectFixed) {
  const struct {
    const char* what;
    void (*change)(World&, PlacedObject&);
  } cases[] = {
      {"a position marker", [](World&, PlacedObject& o) { o.PlacedFlags |= PlacedObject::Marker; }},
      {"absent in this direction", [](World&, PlacedObject& o) { o.DirectionMask = 2; }},
      {"outside the division", [](World& w, PlacedObject& o) { o.X = w.GridOriginX - (200 << 16); }},
      {"a fixed duplicator", [](World&, PlacedObject& o) { o.DuplicatorIndex = 2; }},
      {"detached", [](World&, PlacedObject& o) { o.Detach(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<World> w = Venue();
    ASSERT_TRUE(w);
    PlacedObject* o = FirstMovable(*w);
    ASSERT_TRUE(o);
    w->FreeGrid();
    c.change(*w, *o);
    w->BuildGrid();
    EXPECT_FALSE(o->Body);
    EXPECT_EQ(w->MovableCount, 13);
    int nodes = 0;
    EXPECT_FALSE(ObjectsInGrid(*w, &nodes).count(o));
  }
}

TEST(MovableObjects, ABodyTakesTheDuplicatorsPhysicsAndThePlacedTurn) {
  std::unique_ptr<World> w = Venue();
  ASSERT_TRUE(w);
  PlacedObject* o = FirstMovable(*w);
  ASSERT_TRUE(o);
  Duplicator& d = w->Duplicators[o->DuplicatorIndex];
  d.Flags[1] = 1;  // movable of the first kind: the body's first flag clear
  o->Pitch = 0.2f;
  w->BuildGrid();
  ASSERT_TRUE(o->Body);
  EXPECT_EQ(o->Body->CollideBodies, 0);
  EXPECT_FLOAT_EQ(o->Body->Stiffness, d.Physics[0]);
  EXPECT_FLOAT_EQ(o->Body->Friction, d.Physics[1]);
  EXPECT_FLOAT_EQ(o->Body->Damping, d.Physics[2]);
  FixedMatrix turn;
  FixedRotationZXY(turn, o->Heading, Angle16(0.2f), 0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(o->Body->Orientation.m[i], turn.m[i] / 65536.0, 1e-4) << i;
  // A heavier hull per square metre gives a heavier body.
  const float mass = o->Body->Mass;
  d.Physics[3] *= 2;
  w->BuildGrid();
  ASSERT_TRUE(o->Body);
  EXPECT_NEAR(o->Body->Mass, 2 * mass, 1e-3 * mass);
}

TEST(MovableObjects, AModelWithoutAUsableLowestLevelStaysFixedNamingTheReason) {
  std::unique_ptr<World> w = Venue();
  ASSERT_TRUE(w);
  // The start gantry's one level has 56 points.
  int gantry = -1;
  for (int i = 0; i < w->DuplicatorCount; ++i)
    if (w->Duplicators[i].Kind == 0) gantry = i;
  ASSERT_GE(gantry, 0);
  w->Duplicators[gantry].Flags[1] = 1;
  ClearMessages();
  w->BuildGrid();
  EXPECT_EQ(w->MovableCount, 14);
  EXPECT_TRUE(strstr(LastMessageText(), "start_gantry")) << LastMessageText();
  EXPECT_TRUE(strstr(LastMessageText(), "More than 24 vertices")) << LastMessageText();
  for (int i = 0; i < w->ObjectCount; ++i)
    if (DuplicatorOf(w->Objects[i]) == gantry) EXPECT_FALSE(w->Objects[i]->Body);
}

TEST(MovableObjects, DeletingAnObjectTheGridHoldsLeavesNothingBehind) {
  std::unique_ptr<World> w = Venue();
  ASSERT_TRUE(w);
  PlacedObject* o = FirstMovable(*w);
  ASSERT_TRUE(o);
  int index = -1;
  for (int i = 0; i < w->ObjectCount; ++i)
    if (w->Objects[i] == o) index = i;
  ASSERT_GE(index, 0);
  w->DeleteObject(index);
  EXPECT_EQ(w->MovableCount, 13);
  int nodes = 0;
  for (const WorldObject* left : ObjectsInGrid(*w, &nodes)) EXPECT_NE(left, (const WorldObject*)o);
  // The rest still free cleanly (ASan would see a freed object).
  w->FreeGrid();
}

TEST(MovableObjects, TheSharedDrawableIsBuiltOnceInModelAxes) {
  std::unique_ptr<World> w = Venue();
  ASSERT_TRUE(w);
  Duplicator& cone = w->Duplicators[0];
  ASSERT_EQ(cone.Kind, 1);
  ASSERT_TRUE(cone.BuildMesh());
  PolygonShape* first = cone.Drawable;
  ASSERT_TRUE(first);
  EXPECT_TRUE(cone.BuildMesh());
  EXPECT_EQ(cone.Drawable, first);
  // Every point within the profile's radius of the vertical axis, from its
  // base to its top.
  const float radius = cone.Shape->Points[2], height = cone.Shape->Points[1];
  for (int i = 0; i < first->VertexCount; ++i) {
    const FixedVec& p = first->Vertices[i].Position;
    EXPECT_LE(std::hypot(p.x / 65536.0, p.y / 65536.0), radius * cone.Scale + 1e-3);
    EXPECT_GE(p.z / 65536.0, -1e-3);
    EXPECT_LE(p.z / 65536.0, height * cone.Scale + 1e-3);
  }
  w->FreeDuplicatorMeshes();
  EXPECT_FALSE(cone.Drawable);
  // A model duplicator builds one too.
  for (int i = 0; i < w->DuplicatorCount; ++i)
    if (w->Duplicators[i].Kind == 0) EXPECT_TRUE(w->Duplicators[i].BuildMesh());
}

}  // namespace
