/*
 * Fills and releases a figure's pose, whose Keys array belongs to the pose and is replaced on each
 * SetKeys.
 */
#include "graphics/human_pose.h"

#include <cstring>

#include "graphics/animation.h"
#include "graphics/body_array.h"

void HumanPose::Reset(HumanPose* pose) {
  pose->Transform = FixedTransform{FixedMatrix{{65536, 0, 0, 0, 65536, 0, 0, 0, 65536}}, FixedVec{0, 0, 0}};
  pose->KeyCount = 0;
  pose->Keys = nullptr;
  pose->Entry = nullptr;
}

void HumanPose::Free(HumanPose* pose) {
  delete[] pose->Keys;
  Reset(pose);
}

void HumanPose::SetKeys(HumanPose* pose, const AnimatedPart* animatedPart, BodyArray* array) {
  delete[] pose->Keys;
  pose->Keys = nullptr;
  const Animation* main = animatedPart ? &animatedPart->Main : nullptr;
  if (main && main->PoseCount > 0 && main->KeyCount > 0) {
    pose->KeyCount = main->KeyCount;
    pose->Keys = new FixedTransform[main->KeyCount];
    // The keys are copied, so the pose does not depend on the animation's memory.
    memcpy(pose->Keys, main->Poses[0].Keys, sizeof(FixedTransform) * (size_t)main->KeyCount);
    return;
  }
  pose->KeyCount = array->BodyCount;
  // ExportTransforms hands over a new array, which Free later deletes. The array argument must not
  // be null on this path.
  pose->Keys = BodyArray::ExportTransforms(array);
}
