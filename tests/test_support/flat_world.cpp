#include "test_support/flat_world.h"

#include <cstdio>

#include "physics/rigid_body.h"

FlatWorld::FlatWorld() {
  Track.GridOriginX = Track.GridOriginY = -512 * 65536;
  Track.GridCellSize = 64 * 65536;
  Ground.MinX = Ground.MinY = -512 * 65536;
  Ground.MaxX = Ground.MaxY = 512 * 65536 - 1;
  Ground.Surface = &Road;
  GroundList[0] = &Ground;
  for (CollisionCell& cell : Track.CollisionGrid) cell = CollisionCell{1, 0, GroundList, nullptr};
  Track.Movables = MovableList;
}

FlatWorld::~FlatWorld() {
  for (PlacedObject& object : Objects) PlacedObject::FreePhysics(&object);
}

PlacedObject* FlatWorld::AddMovable(const BodyProfile& profile, float x, float y, float z, float density) {
  if (Track.MovableCount >= MaxMovables) return nullptr;
  PlacedObject& object = Objects[Track.MovableCount];
  snprintf(object.Name, sizeof object.Name, "object %d", Track.MovableCount);
  object.X = FloatToFixed(x);
  object.Y = FloatToFixed(y);
  object.PlacedZ = FloatToFixed(z);
  object.Profile = profile;
  object.Density = density;
  object.Stiffness = 40000.0f;
  object.Friction = 0.7f;
  object.Damping = 300.0f;
  PlacedObject::BuildPhysics(&object);
  if (!object.Body) return nullptr;
  MovableList[Track.MovableCount++] = &object;
  Track.GridInsert(&object);
  return &object;
}

BodyProfile CylinderProfile(float r, float h) {
  BodyProfile p{};
  p.PointCount = 4;
  p.Points[0] = ProfilePoint{0.0f, h};
  p.Points[1] = ProfilePoint{r, h};
  p.Points[2] = ProfilePoint{r, 0.0f};
  p.Points[3] = ProfilePoint{0.0f, 0.0f};
  // Top, side, base: in this order the faces point out of the body.
  p.EdgeCount = 3;
  p.Edges[0] = ProfileEdge{0, 1, 1, 0, 0};
  p.Edges[1] = ProfileEdge{1, 2, 1, 0, 0};
  p.Edges[2] = ProfileEdge{2, 3, 1, 0, 0};
  return p;
}
