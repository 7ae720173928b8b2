/*
 * Builds box-shaped bodies and moves them with the physics code, without a running game. A scene
 * makes its own world, race record and body list the current ones, and its destructor clears them
 * again, so two scenes must not be alive at once. A test adds or knocks bodies, steps, then
 * compares StateHash between runs.
 */
#include "test_support/physics_scene.h"

#include <cstring>

#include "physics/vec3_ops.h"

void BuildBoxHull(RigidBody& body, float hx, float hy, float hz) {
  body.AllocateContacts(8, 12);
  for (int i = 0; i < 8; ++i)
    body.Points[i].Local = Vec3{(i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? hz : -hz};
  // Two triangles per side, each as (a, b, c) and (a, c, d) of one quad.
  static const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  int f = 0;
  for (const auto& q : quads) {
    for (int t = 0; t < 2; ++t) {
      ContactPoint* a = &body.Points[q[0]];
      ContactPoint* b = &body.Points[q[t + 1]];
      ContactPoint* c = &body.Points[q[t + 2]];
      Vec3 n = Cross(b->Local - a->Local, c->Local - a->Local);
      // The corner order of a quad may give an inward normal, so it is tested against the corner
      // sum, which points away from the centre. For points 0, 1, 3 the normal is (0, 0, 4 hx hy)
      // and the sum's z is -3 hz: the dot is negative, so b and c change places and the normal
      // turns to -z.
      if (Dot(n, a->Local + b->Local + c->Local) < 0.0f) {
        std::swap(b, c);
        n = -n;
      }
      HullFace& face = body.Faces[f++];
      face.Corners[0] = a;
      face.Corners[1] = b;
      face.Corners[2] = c;
      face.LocalNormal = n * (1.0f / Length(n));
    }
  }
}

PhysicsScene::PhysicsScene(int withWorld) {
  if (withWorld) Flat = new FlatWorld();
  CurrentWorld = Flat ? &Flat->Track : nullptr;
  CurrentRace = &RaceRecord;
  SetCurrentPhysicsList(&List);
}

PhysicsScene::~PhysicsScene() {
  // The globals go before Flat is deleted, because CurrentWorld points into it.
  ClearCurrentPhysicsList();
  CurrentRace = nullptr;
  CurrentWorld = nullptr;
  delete Flat;
}

RigidBody* PhysicsScene::AddBox(float x, float y, float z, float half, float density) {
  // Slots are handed out in order and not reused, so the 65th call gives null.
  if (FreeCount >= MaxFreeBodies) return nullptr;
  RigidBody& body = FreeBodies[FreeCount++];
  body.Init(1, 1, nullptr);
  BuildBoxHull(body, half, half, half);
  body.Position = body.NextPosition = FixedVec{FloatToFixed(x), FloatToFixed(y), FloatToFixed(z)};
  body.Orientation = body.NextOrientation = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  body.ComputeDragArea(density);
  body.ComputeBounds();
  body.Stiffness = 40000.0f;
  body.Friction = 0.7f;
  body.Damping = 300.0f;
  body.Reset();
  body.ComputeEnds();
  List.Add(&body);
  return &body;
}

void PhysicsScene::Knock(PlacedObject* object) {
  RigidBody* body = object->Body;
  // Needs a scene made with a world, as CurrentWorld is null without one.
  CurrentWorld->GridRemove(object);
  object->Knocked = 1;
  body->Active = 1;
  List.Add(body);
}

void PhysicsScene::Step(int steps) {
  for (int i = 0; i < steps; ++i) {
    StepPhysics(&List, 2);
    ++RaceRecord.StepCounter;
  }
}

uint64_t PhysicsScene::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const unsigned char* p = (const unsigned char*)data;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(&List.Count, sizeof List.Count);
  for (int i = 0; i < List.Count; ++i) {
    const RigidBody& b = *List.Bodies[i];
    mix(&b.Position, sizeof b.Position);
    mix(&b.Orientation, sizeof b.Orientation);
    mix(&b.Velocity, sizeof b.Velocity);
    mix(&b.AngularMomentum, sizeof b.AngularMomentum);
  }
  // Movables still at rest have not been listed by Knock, so their positions are mixed in here.
  for (int i = 0; Flat && i < Flat->Track.MovableCount; ++i) {
    const RigidBody* b = Flat->Track.Movables[i]->Body;
    if (b) mix(&b->Position, sizeof b->Position);
  }
  return h;
}
