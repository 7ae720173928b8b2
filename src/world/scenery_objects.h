// World objects whose records the loader keeps for their drawing: wind-turned
// models (5), people (6), track-side cameras (10), trees (11), crowds (13)
// and cloth banners (14).
#pragma once
#include <cstdint>

#include "world/world_object.h"

class ModelObject : public WorldObject {
 public:
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 5; }
  float Height{};
  int32_t ExtraValue{};
  int32_t DuplicatorIndex{-1};
};

class PersonObject : public WorldObject {
 public:
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 6; }
  int32_t KeptValue{};
  float Heading{}, Height{};
};

class CameraObject : public WorldObject {
 public:
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 10; }
  void Prepare() override;
  bool FixedDirection() const { return Flags & 1; }
  bool AimsAtCar() const { return Flags & 2; }
  bool ZoomsByDistance() const { return Flags & 4; }
  // The zoom for a target d metres away: by distance with bit 2, else the
  // zoom; never below 0.05, and a non-finite one counts as 0.05.
  float ZoomAt(float d) const;
  int32_t Flags{};  // bit 0 fixed direction, bit 1 aim at the car, bit 2 zoom by distance
  float Height{}, Heading{}, Pitch{}, Zoom{1.0f};
  float FarDistance{100.0f}, NearZoom{1.0f}, NearDistance{10.0f};
  // Metres to the target the last view from it looked at (the race view's
  // projection reads it).
  float TargetDistance{};
};

class TreeObject : public WorldObject {
 public:
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 11; }
  int32_t FirstValue{}, LeafRing{};
  float TrunkHeight{}, TrunkHalfWidth{}, BranchFactor{};
  int32_t Spread{}, Seed{}, LeafCount{};
  float ClusterWidth{}, ClusterHeight{}, BaseHeight{}, DetailDistance{};
  int32_t Flags{};
  uint8_t TrunkColour[4]{}, LeafColour[4]{};
};

class CrowdObject : public WorldObject {
 public:
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 13; }
  int32_t Flags{}, PoseGroup{};
  float Heading{}, Length{}, StartHeight{}, EndHeight{}, StartPose{}, EndPose{};
};

class ClothBanner : public WorldObject {
 public:
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 14; }
  int32_t Flags{};
  float TopHeight{}, Width{1.2f}, Height{0.6f};
  int16_t MaterialIndex{};
};
