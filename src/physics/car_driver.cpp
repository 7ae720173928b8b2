// The figures in a car: the driver with the steering movement of the car's
// animation set and the passengers that the setup seats, sitting.
#include "physics/car_driver.h"

#include <cmath>
#include <cstring>

#include "graphics/animation.h"
#include "graphics/human_pose.h"
#include "graphics/human_system.h"
#include "physics/car.h"

int DriverAnimationsOn = 1;

namespace {

enum { FemaleSkeleton = 1 };

// The figure entry of an index, null when the human system holds none.
FigureEntry* FigureOf(int figure) {
  if (!HumanSystem::Loaded || !HumanSystem::Entries || figure < 0 || figure >= HumanSystem::EntryCount)
    return nullptr;
  return &HumanSystem::Entries[figure];
}

BodyArray* BodyArrayOf(const FigureEntry& entry) {
  if (!HumanSystem::BodyArrays || entry.SkeletonIndex < 0 || entry.SkeletonIndex >= HumanSystem::SkeletonCount)
    return nullptr;
  return &HumanSystem::BodyArrays[entry.SkeletonIndex];
}

// The pose takes the animation's first frame.
void CopyFirstFrame(HumanPose* pose, const Animation& animation) {
  HumanPose::Free(pose);
  if (animation.PoseCount == 0 || !animation.Poses || animation.KeyCount <= 0) return;
  pose->KeyCount = animation.KeyCount;
  pose->Keys = new FixedTransform[animation.KeyCount];
  memcpy((void*)pose->Keys, animation.Poses[0].Keys, sizeof(FixedTransform) * (size_t)animation.KeyCount);
}

}  // namespace

HumanPose* Car::LoadAnimation(int figure, const char* move, int keep) {
  FigureEntry* entry = FigureOf(figure);
  BodyArray* bodies = entry ? BodyArrayOf(*entry) : nullptr;
  if (!bodies) return nullptr;
  Animation* animation = keep && SteerAnimation ? SteerAnimation : nullptr;
  if (!animation) {
    animation = new Animation;
    LoadMoveAnimation(animation, move, AnimSetName, entry->SkeletonIndex == FemaleSkeleton, bodies);
  }
  HumanPose* pose = new HumanPose;
  CopyFirstFrame(pose, *animation);
  pose->Entry = entry;
  if (keep) {
    SteerAnimation = animation;
    delete DriverPose;
    DriverPose = pose;
  } else {
    delete animation;
  }
  return pose;
}

void Car::LoadDriverAnimations() {
  if (!DriverAnimationsOn) {
    FreeDriverAnimations();
    return;
  }
  // Without the human system there is no figure to pose, and the player's
  // choice of figure is kept for when it loads.
  if (DriverModel < 0 || SteerAnimation || !HumanSystem::Loaded) return;
  if (DriverModel >= HumanSystem::EntryCount) DriverModel = 0;
  LoadAnimation(DriverModel, "steer", 1);
  const int seats = Setup ? Setup->Passengers : 0;
  const float seatX = std::fabs(SeatPosition.x);
  const int allowed[4] = {(DefFlags & DefSteerAnimation) && seatX > 0.2f, (DefFlags & DefRearSeats) != 0,
                          (DefFlags & DefRearSeats) && seatX >= 0.35f, (DefFlags & DefRearSeats) != 0};
  for (int seat = 0; seat < 4; ++seat) {
    const int pair = (seats >> (2 * seat)) & 3;
    if (!pair || !allowed[seat]) continue;
    delete SeatPoses[seat];
    SeatPoses[seat] = LoadAnimation(HumanSystem::FindPose(1 - (pair & 1)), "sit", 0);
  }
}

void Car::FreeDriverAnimations() {
  delete DriverPose;
  DriverPose = nullptr;
  delete SteerAnimation;
  SteerAnimation = nullptr;
  for (HumanPose*& pose : SeatPoses) {
    delete pose;
    pose = nullptr;
  }
}
