// A car's wheel: suspension geometry in car axes (x right, y forwards, z up,
// metres from the car origin), suspension state and damage, the tyre's heat
// and wear in sixteen slices of tread round the circumference, the contact
// with the ground and objects, the forces of the tyre model and the spin.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "physics/rigid_body.h"
#include "physics/tyre_step_constants.h"

struct Axle;
struct BinaryFile;
class Car;
struct Mesh;

// One slice of the tread. The three lanes run along the car's x axis (left
// towards -x, middle, right towards +x) on both sides of the car.
struct TyreSegment {
  float Depth[3];        // tread depth, m (new: 0.03 x radius)
  float TreadHeat[3];    // heat of the tread rubber, J
  float SurfaceHeat[3];  // heat of the surface layer 0.001 x radius thick, J
  float SidewallHeat[2];  // left, right, J
  float Dirt;            // 0 .. 0.16
};

// The hit block of a probe, laid out as that of a body's contact point.
using WheelHit = HitBlock;

// A probe's hit block, then the contact data the car's contact update fills
// (positions in metres relative to the body's position).
struct WheelProbe {
  WheelHit Hit;
  Vec3 PreviousContact, CurrentContact, SubContact;
  float PreviousFactor, CurrentFactor, SubFactor;
  Vec3 PreviousNormal, CurrentNormal, SubNormal;
};

// The contact and force state of the tyre model, cleared together by
// Wheel::Reset.
struct TyreContactState {
  Vec3 Force{};            // force of the wheel on the car this sub-step, world axes
  Vec3 RollDirection{};    // unit rolling direction on the ground
  Vec3 LastContact{};      // contact reference point of the previous sub-step
  Vec3 ContactPoint{};     // where the force acts
  Vec3 LastDisplacement{};  // tread displacement of the previous sub-step
  Vec3 Anchor{};           // anchor of the soft-surface drag
  float SlipMagnitude{};
  float SlipShown{};       // for display and sound, at most 2 x PeakSlip
  float Load{};            // N
  float ContactWidth{};    // tyre width while the tread touches, else 0
  float ContactFactor{};   // non-zero while the tread (not the rim) carries the load
  float Friction{};
  float Deflection{};      // m
  float CamberCos{};       // effective spin axis . ground normal
  float LongDisplacement{};
  float LatDisplacement{};
  float GripFactor{};
  uint8_t Touching{};
  uint8_t OnGround{};
  uint8_t RimTouching{};
  uint8_t RimHitPresent{};
  WheelProbe TreadHit{};
  Vec3 EdgeAnchor{};
  float EdgeDepth{};
  WheelProbe EdgeHit{};
};

enum { TyreSegmentCount = 16 };
enum { DamageSuspension = 0, DamageUpperArm = 1, DamageLowerArm = 2, DamageToe = 3 };

struct Wheel : TyreContactState {
  Wheel();

  void ReadPosition(BinaryFile& file);
  void Reset();
  // A new tyre at the compound's optimum less 20 C (at least 20 C).
  void ResetTemperatures(const Axle& axle, int singleSegment);
  // One segment standing for the whole tyre becomes sixteen, and back.
  void SpreadHeat();
  void GatherHeat();
  void BreakSuspension();
  int IsTyreWorn(int limitPercent) const;
  void ClearDamage();
  void UpdateSuspensionGeometry(const Axle& axle);

  // Drawing (graphics/tyre_draw.cpp, graphics/force_markers.cpp). rotation:
  // the wheel relative to the camera (column 0 the axle pointing out of the
  // wheel), centre the wheel centre in camera space, metres.
  void DrawTyre(const Car& car, const Matrix3& rotation, const Vec3& centre, float hubOffset, const Axle& axle,
                int drawRim, int onCar, int logo, int outerOnly);
  void BuildHubMesh(const Axle& axle, float hubOffset);
  void DrawForceMarker(FixedTransform& transform, const FixedVec& point, const Vec3& vector, float scale) const;

  // The tyre model for one sub-step (or one whole step in simplified mode,
  // when steerTorque is null). car is the car's body: its stiffness, damping
  // and friction act at the wheel's outer edge.
  void StepTyre(const Axle& axle, const Matrix3& bodyAxes, const Vec3& hub, float brakeFriction,
                float* steerTorque, float dt, float invDt, float gravity, const RigidBody& car,
                Vec3& wheelForce, int singleSegment);
  // Heat flow between the tread layers, sidewalls, tyre air, brake disc and
  // the outside air, once per physics step; then the display indexes.
  void StepTemperatures(const Axle& axle, float dt, float cooling, int singleSegment);

  float BaseHeight{};
  float SpringRate{};
  float BumpDamping{};
  float ReboundDamping{};
  float Inertia{};
  float BrakeTorque{};
  float Toe{};
  float MaxTravel{};
  float Mass{};
  float GripLimit{};
  float Side{};
  float RestTrackX{};
  float BrakeHeat{};
  float AirHeat{};
  float SetPressure{};
  float AirMass{};
  TyreSegment Segments[TyreSegmentCount]{};
  float LaneDeflection[3]{};
  uint8_t TempIndex[8]{};  // lanes left, middle, right, air, sidewalls left, right, brake; spare
  uint8_t WearIndex[3]{};
  uint8_t DirtIndex{};
  int32_t Driven{};
  int32_t AxleIndex{};
  Vec3 DefinitionPosition{};
  Vec3 Position{};
  int32_t TouchedObject{};
  int32_t ObjectTimer{};
  int32_t ObjectValue{};
  int32_t SuspensionType{};
  float ArmAngle{};
  float CamberDirection[2]{};  // cosine, sine
  Vec3 PickupPoints[3]{};      // P1 upper-arm pivot, P2 lower-arm pivot, P3 strut top
  Vec3 ArmVector{};
  Vec3 KingpinAxis{};
  Vec3 SpinAxis{};
  Vec3 ContactOffset{};
  Vec3 TravelDirection{};
  Vec3 HubPoint{};
  float SuspensionLimit{};
  float SuspensionWeakness{};
  float SideLimit{};
  float ArmWeakness{};
  float Deformation[4]{};  // suspension set, upper-arm and lower-arm shortening, spare
  uint8_t DamageState[4]{};
  uint8_t Burst{};
  int32_t SkidIndex{};
  FixedVec SkidPoint{};
  int32_t SurfaceKind{};
  float Steer{};
  float Rotation{};
  float PeakSlip{};
  float PeakSlipLateral{};
  float Pressure{};
  float AngularVelocity{};
  float RotationStep{};
  float Compression{};
  float CompressionSpeed{};
  float AntiRollForce{};
  float Torque{};
  ::Mesh* Mesh{};  // the wheel's drawable "Wheel%d"
  float DeformScale{};      // sideways bulge of the drawn tyre at its contact
  uint8_t DeformAllowed{1};  // the drawn tyre flattens at its contact
  float DrawMatrix[16]{};
  TyreStepConstants StepConstants{};  // kept by StepTyre for itself
};

// The tread slice under the ground for a rotation angle: rotation in
// sixteenths of a turn, rounded, taken modulo 16 towards minus infinity, so
// that backward rotation never gives a negative index.
inline int TreadSliceIndex(float rotation) {
  const int turns16 = (int)std::floor(16.0f * rotation / TwoPi + 0.5f);
  return turns16 & (TyreSegmentCount - 1);
}

// A temperature in kelvin as a display index (20 C is 0, 200 C is 63), kept
// as the low byte of the rounded value.
uint8_t TemperatureIndex(float kelvin);
