// The movable objects of a race: their bodies built at the race start (or a
// layout change) and the grid that holds them while they rest.
#include "frame/globals.h"
#include "physics/physics_list.h"
#include "physics/rigid_body.h"
#include "world/placed_object.h"
#include "world/world.h"

// The first pass counts the candidates to size the store, the second builds their bodies.
// MovableCount may end lower than that count, because objects without a body or outside the grid
// are left out.
void World::BuildGrid() {
  if (DedicatedMode == 2 || DedicatedMode == 3) return;
  FreeGrid();
  int count = 0;
  for (int i = 0; i < ObjectCount; ++i) {
    WorldObject* o = Objects[i];
    if (o && o->IsLit() && o->GetType() == 4 && o->InConfig(ConfigIndex) && o->InDirection(Reversed) &&
        !(static_cast<PlacedObject*>(o)->PlacedFlags & PlacedObject::Marker))
      ++count;
  }
  if (!count) return;
  movableStore_ = new WorldObject*[count];
  Movables = movableStore_;
  MovableCount = 0;
  for (int i = 0; i < ObjectCount; ++i) {
    WorldObject* o = Objects[i];
    if (!o || !o->IsLit() || !o->InConfig(ConfigIndex)) continue;
    // Absent in this direction, or a position marker: not movable.
    if (!o->InDirection(Reversed) || o->GetType() != 4) continue;
    PlacedObject* placed = static_cast<PlacedObject*>(o);
    if (placed->PlacedFlags & PlacedObject::Marker) continue;
    PlacedObject::BuildPhysics(placed);
    if (!placed->Body) continue;
    int c0, c1, r0, r1;
    const RigidBody* body = placed->Body;
    if (!GetGridCells(c0, c1, r0, r1, body->Position.x, body->Position.y, FloatToFixed(body->Radius))) {
      PlacedObject::FreePhysics(placed);  // outside the division: stays fixed
      continue;
    }
    Movables[MovableCount++] = placed;
  }
  // The objects enter the grid only after the list is complete, and each has a body by then.
  for (int i = 0; i < MovableCount; ++i) GridInsert(Movables[i]);
}

void World::FreeGrid() {
  // The list is the grid's own unless a test world lent one.
  WorldObject** list = Movables;
  const int count = MovableCount;
  MovableCount = 0;
  // FreePhysics still calls GridRemove for each object, so the grid heads and nodes are cleared
  // only after this loop.
  for (int i = 0; i < count; ++i) {
    WorldObject* o = list[i];
    if (!o) continue;
    PlacedObject::FreePhysics(o);
    o->Knocked = o->Waiting = 0;
    if (o->IsLit()) static_cast<LitObject*>(o)->RestState = 0;
  }
  // A lent list keeps its pointer and is not deleted; only movableStore_ belongs to the world.
  if (list == movableStore_) Movables = nullptr;
  delete[] movableStore_;
  movableStore_ = nullptr;
  for (GridNode*& head : MovableGrid) head = nullptr;
  freeNodes_ = nullptr;
  nodesUsed_ = 0;
}

// The old bodies leave the physics list before it is cleared, and the race cars are added back
// once the new movables stand.
void World::RebuildGrid() {
  FreeGrid();
  if (CurrentPhysicsList) CurrentPhysicsList->Clear();
  BuildGrid();
  if (CurrentPhysicsList) CurrentPhysicsList->AddRaceCars();
}

// The destructor and Detach of PlacedObject call this so that no dead pointer stays in Movables.
// Later entries move down one place, which keeps their order; an object that is not listed changes
// nothing in the list.
void World::ForgetMovable(WorldObject* object) {
  GridRemove(object);
  for (int i = 0; i < MovableCount; ++i) {
    if (Movables[i] != object) continue;
    for (int j = i + 1; j < MovableCount; ++j) Movables[j - 1] = Movables[j];
    --MovableCount;
    return;
  }
}

void World::FreeDuplicatorMeshes() {
  for (int i = 0; Duplicators && i < DuplicatorCount; ++i) Duplicators[i].FreeMesh();
}

void World::DrawMovingObjects() {
  if (LoadState != WL_DONE) return;
  for (int i = 0; i < MovableCount; ++i)
    if (PlacedObject::IsMoving(Movables[i])) static_cast<PlacedObject*>(Movables[i])->DrawMoving();
}
