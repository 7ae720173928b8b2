// The bodies of a figure built from its skeleton: one rigid body per limb (two
// for a mirrored pair) and the joints between them. The same array gives the
// figure's bone transforms.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "physics/rigid_body.h"
#include "ui/colours.h"

class LimbBody : public RigidBody {
 public:
  LimbBody();
  int GetKind() override { return 2; }

  float Half[3]{};  // half extents, metres
  Colour4 Colour;
};

struct BodyJoint {
  int32_t Type;
  int32_t BodyA, BodyB;
  Vec3 AnchorA;    // A's axes, metres
  Vec3 AnchorB;    // B's axes
  Matrix3 Frame;   // relative to A
  float LimitChord[2];
  float Accumulators[3];
};

struct BodyArray {
  int32_t BodyCount = 0;
  int32_t JointCount = 0;
  LimbBody* Bodies = nullptr;
  BodyJoint* Joints = nullptr;
  int32_t ClearedWords[2] = {};

  // A new array of BodyCount transforms (the caller deletes it with delete[]).
  static FixedTransform* ExportTransforms(BodyArray* array);
  static void GetTransforms(BodyArray* array, FixedTransform* out);
  static void SetTransforms(BodyArray* array, const FixedTransform* transforms);
  // Element by element between a and b (orientations are not re-orthonormalised).
  static void InterpolateTransforms(BodyArray* array, const FixedTransform* a, const FixedTransform* b, float t);
  static void Free(BodyArray* array);
};

// The orientation rows of a limb or joint from its angles a, b and c.
void LimbOrientation(float a, float b, float c, Matrix3* out);
