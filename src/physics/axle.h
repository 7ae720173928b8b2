// An axle: what the two wheels of one end of the car share. The tyre size
// and kind, the suspension type and its dimensions, the mount points, the
// derived constants of the tyre and heat models and the tyre's cross-section
// profile. Index 0 is the rear axle, 1 the front axle.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "physics/tyre_profile.h"

struct BinaryFile;
struct Wheel;
class ModelMesh;

struct Axle {
  Axle() = default;  // every field zero
  ~Axle();
  Axle(const Axle&) = delete;
  Axle& operator=(const Axle&) = delete;

  // Reads the sixteen values of the car definition (two are read and dropped)
  // and clears the profile mesh.
  void Read(BinaryFile& file);
  // The derived dimensions and the cross-section profile. mode 1 near (with
  // the rim outline), 2 plain; round for the bike's profile; grooved for the
  // grooved slicks' texture band. rimPattern may be null (plain rim face).
  void BuildTyreProfile(float hubOffset, int row, const RimPattern* rimPattern, int mode, int round,
                        int grooved);

  uint8_t HasPair{};
  uint8_t Locked{};
  Wheel* LeftWheel{};
  Wheel* RightWheel{};
  float TyreWidth{};
  float AspectRatio{};
  float RimRadius{};
  float RimWidth{};
  int32_t SuspensionType{};
  float Travel{};
  float Caster{};
  float KingpinInclination{};
  float StaticCamber{};
  float HubOffset{};
  float Track{};
  float LowerArmLength{};
  float UpperArmLength{};
  float StrutLength{};
  int32_t TyreType{};
  float BrakeTorque{};
  FixedVec MountPoints[3]{};  // P1 upper-arm pivot, P2 lower-arm pivot, P3 strut top
  int32_t RoundProfile{};
  int32_t ProfileMode{};
  float Radius{};
  float CrownRadius{};
  float TreadWidth{};
  int32_t BoundRadius{};
  int32_t ViewDistance{};
  float DiscFactor{};
  float AirVolume{};
  float LaneArea{};
  float SidewallArea{};
  float StiffnessFactor{};
  float TyreStiffness{};
  float TyreDamping{};
  ModelMesh* ProfileMesh{};  // the rim model drawn at the hub
  uint8_t RimAlwaysShown{};  // the rim is drawn whichever side faces the camera
  int32_t ProfilePointCount{};
  int32_t ProfileEdgeCount{};
  TyreProfilePoint ProfilePoints[TyreProfilePoint::Capacity]{};
  TyreProfileEdge ProfileEdges[TyreProfileEdge::Capacity]{};
};

// Tyre radius from the read sizes: aspect ratio x width + rim radius.
inline float TyreRadiusOf(const Axle& axle) { return axle.AspectRatio * axle.TyreWidth + axle.RimRadius; }
