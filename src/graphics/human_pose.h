// A posed figure held by its user (a car's driver, a passenger, a figure on a
// screen): where it stands, one transform per body, and its figure entry.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct AnimatedPart;
struct BodyArray;
struct FigureEntry;

struct HumanPose {
  FixedTransform Transform;
  int32_t KeyCount;
  FixedTransform* Keys;  // owned
  FigureEntry* Entry;

  HumanPose() { Reset(this); }
  HumanPose(const HumanPose&) = delete;
  HumanPose& operator=(const HumanPose&) = delete;
  ~HumanPose() { Free(this); }

  static void Reset(HumanPose* pose);
  static void Free(HumanPose* pose);
  // The first key pose of the part's main animation, or without a part (or
  // when it has no key pose) the array's current pose.
  static void SetKeys(HumanPose* pose, const AnimatedPart* animatedPart, BodyArray* array);
};
