#include "world/placed_object.h"

#include <cstdio>
#include <cstring>

#include "ui/message_lines.h"
#include "physics/rigid_body.h"
#include "frame/binary_file.h"

int PlacedObject::Read(BinaryFile& file, int) {
  HeadingRadians = file.ReadFloat();
  Pitch = file.ReadFloat();
  Roll = file.ReadFloat();
  Height = file.ReadFloat();
  PlacedFlags = file.ReadInt();
  DuplicatorIndex = (int16_t)file.ReadShort();
  MarkerIndex = (uint8_t)file.ReadByte();
  SpareByte = (uint8_t)file.ReadByte();
  Heading = (uint16_t)RoundToInt(HeadingRadians * 10430.378);
  PlacedZ = FloatToFixed(Height);
  return !file.PastEnd;
}

void PlacedObject::Prepare() {
  MinX = MaxX = CentreX = X;
  MinY = MaxY = CentreY = Y;
  CentreZ = PlacedZ;
  Radius = 0;
}

PlacedObject::~PlacedObject() { FreePhysics(this); }

void PlacedObject::BuildPhysics(WorldObject* base) {
  PlacedObject* object = static_cast<PlacedObject*>(base);
  RigidBody* body = new RigidBody();
  body->Init(1, 0, object);
  const char* result = RigidBody::BuildFromModel(object->Profile, *body, object->ProfileScale);
  if (body->FaceCount == 0) {
    char text[128];
    snprintf(text, sizeof text, "%s%s", object->Name, result);
    AddErrorMessage(text);
    delete body;
    object->Body = nullptr;
    return;
  }
  body->Position = FixedVec{object->X, object->Y, object->PlacedZ};
  Matrix3 turn;
  turn.SetRotationZ((float)object->Heading * (TwoPi / 65536.0f));
  body->Orientation = body->NextOrientation = turn;
  body->NextPosition = body->Position;
  body->ComputeDragArea(object->Density);
  body->ComputeBounds();
  body->Stiffness = object->Stiffness;
  body->Friction = object->Friction;
  body->Damping = object->Damping;
  body->Reset();
  body->ComputeEnds();
  object->Body = body;
}

void PlacedObject::FreePhysics(WorldObject* object) {
  delete object->Body;
  object->Body = nullptr;
}
