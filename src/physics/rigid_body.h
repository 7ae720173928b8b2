// Rigid bodies: contact points fixed in the body, a hull of one-sided faces,
// mass properties, a 16.16 position and a float orientation. Contacts are
// found where the spoke from the centre of mass to a point crosses a surface;
// forces are penalty springs with damping and a stick-slip friction anchor.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct SurfaceRecord;
struct BodyProfile;
class WorldObject;
class RigidBody;

// What the collision tests fill and clear together.
struct HitBlock {
  FixedVec End;          // the point's predicted world position
  FixedVec Spoke;        // point minus centre of mass at the end of the step
  FixedVec HitPosition;  // where the best crossing lies
  Vec3 HitNormal;
  SurfaceRecord* TouchedSurface;
  RigidBody* TouchedBody;
  int32_t Best;  // 16.16 fraction of the spoke beyond the surface; 0 = no hit
  int32_t Spare;

  // Clears everything but the end and the spoke.
  void ClearHit() {
    HitPosition = FixedVec{};
    HitNormal = Vec3{};
    TouchedSurface = nullptr;
    TouchedBody = nullptr;
    Best = 0;
    Spare = 0;
  }
};

struct ContactPoint {
  Vec3 Local;   // body axes relative to the origin
  Vec3 Force;   // contact force of the sub-step, world axes
  Vec3 Anchor;  // friction anchor, metres relative to the body's position
  float Depth;
  uint8_t Phase;    // 0 not pressing, 1 penetration growing, 2 not growing
  uint8_t Sliding;  // friction reached its limit
  uint8_t Contact;  // 0 none, 1 contact, 2 contact with a flagged surface
  uint8_t Spare;
  HitBlock Hit;
  Vec3 PreviousContact, CurrentContact, SubContact;
  float PreviousFactor, CurrentFactor, SubFactor;
  Vec3 PreviousNormal, CurrentNormal, SubNormal;

  // Clears every field but the local position.
  void Init() {
    const Vec3 local = Local;
    *this = ContactPoint{};
    Local = local;
  }
  // The test of one point against the plane z = 0.
  static void HitGroundPlane(HitBlock& hit);
};

struct HullFace {
  Vec3 LocalNormal;
  Vec3 WorldNormal;
  ContactPoint* Corners[3];
};

class RigidBody {
 public:
  RigidBody() = default;
  RigidBody(const RigidBody&) = delete;
  RigidBody& operator=(const RigidBody&) = delete;
  virtual ~RigidBody() { FreeContacts(); }

  // The eight operations, in this order.
  virtual int GetKind() { return 0; }
  virtual void CollideWithObject(WorldObject* object, int upper, int lowerPlusY, int lowerMinusY);
  virtual void CollideWithBody(RigidBody* other, const FixedVec& d);
  virtual void CollideWithGroundPlane();
  virtual void UpdateContacts();
  virtual void Step(float dt, float g);
  virtual void PrepareStep(float dt);
  virtual void ApplyMotion();

  void Init(int collideBodies, int active, WorldObject* owner);
  void Reset();
  void FreeContacts();
  void ClearContacts();
  // Replaces the contact points and faces by value-initialised arrays.
  void AllocateContacts(int pointCount, int faceCount);
  void ComputeBounds();
  // Mass, centre of mass and inertia from the hull's triangles as a shell of
  // the given mass per square metre.
  void ComputeDragArea(float massPerSquareMetre);
  // Fills the body's contact points and hull by turning a profile about the
  // vertical axis (see physics/body_profile.h); returns the result text.
  static const char* BuildFromModel(const BodyProfile& profile, RigidBody& body, float scale);
  int TestBodyContact(RigidBody* other);
  void CollidePoint(HitBlock& hit);
  void CollideWorld(float dt, int FramePosition);
  void IntegrateRotation(float h, Vec3& omegaOut);
  // last: the step's final sub-step. Points out of contact only need their
  // anchor (where a new contact starts) after the last one.
  void SolveContacts(float h, int last = 1);
  // The contacts of a sub-step: the previous and the current step's contact,
  // normal and friction factor blended by the weights a and b.
  void BlendSubContacts(float a, float b);
  // Every point's end and spoke from the predicted position and axes (done by
  // PrepareStep; a body built at rest needs it once so that others see its hull).
  void ComputeEnds();

  uint8_t CollideBodies{};
  uint8_t Active{};
  uint8_t Wake{};
  uint8_t InWorld{};
  int32_t IdleTicks{};
  float Radius{};
  float Mass{};
  float Bounds[4]{};  // largest y, smallest y, largest x, smallest x
  Vec3 CentreOfMass{};
  Matrix3 Inertia{};
  Matrix3 InverseInertia{};
  FixedVec Position{};
  Matrix3 Orientation{};
  Vec3 StepOffset{};
  Vec3 Velocity{};
  Vec3 AngularMomentum{};
  FixedVec NextPosition{};
  Matrix3 NextOrientation{};
  Vec3 ForceSum{};
  Vec3 TorqueSum{};
  Vec3 ImpulseSum{};
  Vec3 AngularImpulseSum{};
  float Stiffness{};
  float Friction{};
  float Damping{};
  int32_t PointCount{};
  ContactPoint* Points{};
  int32_t FaceCount{};
  HullFace* Faces{};
  WorldObject* Owner{};

 private:
  Vec3 AngularVelocity(const Matrix3& r) const;
  void GatherPostImpulses(float dt);
};
