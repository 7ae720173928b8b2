/*
 * Reads, creates and removes placed objects and gives them rigid bodies. An object takes its model
 * and physical values from a duplicator while DuplicatorIndex names one, and Detach cuts that tie.
 * BuildPhysics makes a hull from the duplicator's model or from a profile, then sets the body at
 * the placed position; FreePhysics undoes this and must run before the object goes away.
 */
#include "world/placed_object.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "graphics/model_build.h"
#include "graphics/object_file.h"
#include "physics/physics_list.h"
#include "physics/rigid_body.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/world.h"

int PlacedObject::Read(BinaryFile& file, int) {
  HeadingRadians = file.ReadFloat();
  Pitch = file.ReadFloat();
  Roll = file.ReadFloat();
  Height = file.ReadFloat();
  PlacedFlags = file.ReadInt();
  DuplicatorIndex = (int16_t)file.ReadShort();
  MarkerIndex = (uint8_t)file.ReadByte();
  SpareByte = (uint8_t)file.ReadByte();
  // The factor is 65536 / (2 pi), so a full turn fills 16 bits: pi/2 gives 16384, and -pi/2 wraps
  // to 49152.
  Heading = (uint16_t)RoundToInt(HeadingRadians * 10430.378);
  PlacedZ = FloatToFixed(Height);
  return !file.PastEnd;
}

// Detach returns early for an object without a duplicator, so the list entry and the body are
// released here as well.
PlacedObject::~PlacedObject() {
  Detach();
  if (CurrentWorld) CurrentWorld->ForgetMovable(this);
  FreePhysics(this);
}

PlacedObject* PlacedObject::Create(int duplicator, int32_t x, int32_t y, float heading, float height, int flags) {
  const World* w = CurrentWorld;
  if (!w || duplicator < 0 || duplicator >= w->DuplicatorCount || !w->Duplicators) return nullptr;
  PlacedObject* object = new PlacedObject(w->LightSchemeCount);
  object->X = x, object->Y = y;
  object->HeadingRadians = std::isfinite(heading) ? heading : 0.0f;
  object->Height = std::isfinite(height) ? height : 0.0f;
  object->Heading = (uint16_t)RoundToInt(object->HeadingRadians * 10430.378);
  object->PlacedZ = FloatToFixed(object->Height);
  object->PlacedFlags = flags;
  object->DuplicatorIndex = (int16_t)duplicator;
  object->Prepare();
  return object;
}

void PlacedObject::ReleaseMesh() {
  if (GetDuplicator()) ReleaseShape();
}

void PlacedObject::Detach() {
  if (DuplicatorIndex < 0) return;
  // Cleared first, so that the Prepare call inside ResetLighting already sees the object without
  // its duplicator.
  DuplicatorIndex = -1;
  // The baked colours and shape belonged to the duplicator's model.
  ResetLighting();
  Profile = BodyProfile{};  // the hull was the duplicator's
  if (CurrentWorld) CurrentWorld->ForgetMovable(this);
  FreePhysics(this);
}

// The duplicator's generated shape as the hull profile: its points, and an
// edge between each pair of neighbours of every mapped run.
static void ProfileFromShape(const ShapeProfile& shape, BodyProfile& out) {
  out = BodyProfile{};
  // Points beyond MaxPoints are dropped, and the edge loop below checks against the same number,
  // so no edge names a missing point.
  const int points = shape.PointCount < BodyProfile::MaxPoints ? shape.PointCount : BodyProfile::MaxPoints;
  for (int i = 0; i < points && shape.Points; ++i) {
    const float r = shape.Points[2 * i], h = shape.Points[2 * i + 1];
    out.Points[i] = ProfilePoint{std::isfinite(r) ? std::fabs(r) : 0.0f, std::isfinite(h) ? h : 0.0f};
  }
  out.PointCount = points;
  for (int m = 0; m < shape.MappingCount && shape.Mappings; ++m) {
    const ShapeMapping& map = shape.Mappings[m];
    // LastPoint is included in the run: points 0 to 3 give the edges 0-1, 1-2 and 2-3.
    for (int j = map.FirstPoint; j < map.LastPoint && j + 1 < points && out.EdgeCount < BodyProfile::MaxEdges; ++j) {
      if (j < 0) continue;
      // A run may share its first point with the last one's end.
      bool known = false;
      for (int e = 0; e < out.EdgeCount && !known; ++e)
        known = out.Edges[e].First == j && out.Edges[e].Second == j + 1;
      if (!known) out.Edges[out.EdgeCount++] = ProfileEdge{j, j + 1, 1, 0, 0};
    }
  }
}

// Any old body is freed first and the new one is attached only at the end, so every early return
// leaves Body null. BuildGrid relies on that to skip the object.
void PlacedObject::BuildPhysics(WorldObject* base) {
  PlacedObject* object = static_cast<PlacedObject*>(base);
  FreePhysics(object);
  const Duplicator* d = object->GetDuplicator();
  int collideBodies = 1;
  const char* name = object->Name;
  if (d) {
    // Flags[1] of 0 means no body at all, and 2 turns on collideBodies. The kind decides which
    // source must exist: the generated shape for 1, the model for 0.
    if (d->Flags[1] == 0 || (d->Kind == 1 && !d->Shape) || (d->Kind == 0 && !d->Model)) return;
    collideBodies = d->Flags[1] == 2;
    object->ProfileScale = std::isfinite(d->Scale) && d->Scale > 0 ? d->Scale : 1.0f;
    object->Stiffness = d->Physics[0];
    object->Friction = d->Physics[1];
    object->Damping = d->Physics[2];
    object->Density = d->Physics[3];
    if (d->Kind == 1) {
      ProfileFromShape(*d->Shape, object->Profile);
      name = d->Shape->ProfileName;
    } else {
      name = d->Model->Name;
    }
  }
  RigidBody* body = new RigidBody();
  body->Init(collideBodies, 0, object);
  body->ClearContacts();
  // Only kind 0 builds its hull from a model. Everything else uses Profile, including an object
  // without a duplicator, which keeps its own stiffness, friction, damping and density.
  const char* result = d && d->Kind == 0 ? BuildCollisionShape(d->Model, body, object->ProfileScale, 0xffffffffu)
                                         : RigidBody::BuildFromModel(object->Profile, *body, object->ProfileScale);
  // A hull without faces or points is unusable, so the builder's text is shown with the name and
  // the object stays without a body.
  if (body->FaceCount == 0 || body->PointCount == 0) {
    char text[40];
    snprintf(text, sizeof text, "%.32s", name);
    AddMessagePair(text, result, &LightGrey);
    delete body;
    return;
  }
  body->Stiffness = object->Stiffness;
  body->Friction = object->Friction;
  body->Damping = object->Damping;
  body->ComputeBounds();
  body->ComputeDragArea(std::isfinite(object->Density) && object->Density > 0 ? object->Density : 20.0f);
  // Heading, then pitch and roll (as the placed transform turns).
  Matrix3 turn;
  turn.SetRotationZ((float)object->Heading * (TwoPi / 65536.0f));
  const float pitch = std::isfinite(object->Pitch) ? object->Pitch : 0.0f;
  const float roll = std::isfinite(object->Roll) ? object->Roll : 0.0f;
  if (pitch != 0.0f || roll != 0.0f) {
    Matrix3 tilt, both;
    tilt.SetRotationXY(pitch, roll);
    // The order of the product matters, since turning and tilting do not commute; without pitch or
    // roll the heading alone is enough.
    turn.Multiply(tilt, both);
    turn = both;
  }
  body->Orientation = turn;
  // The next state starts equal to the current one, so the body has no pending movement when it is
  // first used.
  body->NextOrientation = body->Orientation;
  body->Position = FixedVec{object->X, object->Y, object->PlacedZ};
  body->NextPosition = body->Position;
  body->Reset();
  body->ComputeEnds();
  object->Body = body;
}

// Does nothing without a body, so repeated calls are allowed. The grid and the physics list have
// to let go before the delete, or they would keep a pointer to freed memory.
void PlacedObject::FreePhysics(WorldObject* object) {
  RigidBody* body = object->Body;
  if (!body) return;
  // A body at rest is in the grid; a moving one may be in the step's list.
  if (CurrentWorld) CurrentWorld->GridRemove(object);
  if (CurrentPhysicsList) CurrentPhysicsList->Remove(body);
  object->Body = nullptr;
  object->Knocked = object->Waiting = 0;
  delete body;
}
