// Fuzzes the human-system reader: each input is a whole "data\hmn\hmn.hmn".
// A file that loads has its entries on existing skeletons, bodies for every
// limb and joints between existing bodies; posing from its animations stays
// inside the key arrays.
#include <sys/stat.h>

#include "fuzz_support.h"
#include "graphics/human_pose.h"
#include "graphics/human_system.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzProgramFolder("kivora_human_fuzz", nullptr, 0);
  mkdir(NativePath("data").c_str(), 0700);
  mkdir(NativePath("data\\hmn").c_str(), 0700);
  atexit([] {
    unlink(NativePath("data\\hmn\\hmn.hmn").c_str());
    rmdir(NativePath("data\\hmn").c_str());
    rmdir(NativePath("data").c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzInput("data\\hmn\\hmn.hmn", data, size);
  if (!HumanSystem::Load(nullptr)) return 0;
  using namespace HumanSystem;
  for (int e = 0; e < EntryCount; ++e) FUZZ_CHECK(Entries[e].SkeletonIndex >= 0 && Entries[e].SkeletonIndex < SkeletonCount);
  for (int s = 0; s < SkeletonCount; ++s) {
    BodyArray& bodies = BodyArrays[s];
    FUZZ_CHECK(bodies.BodyCount == Skeletons[s].BodyCount());
    for (int j = 0; j < bodies.JointCount; ++j) {
      FUZZ_CHECK(bodies.Joints[j].BodyA >= 0 && bodies.Joints[j].BodyA < bodies.BodyCount);
      FUZZ_CHECK(bodies.Joints[j].BodyB >= 0 && bodies.Joints[j].BodyB < bodies.BodyCount);
    }
    for (int p = 0; p < Skeletons[s].PartCount; ++p) {
      HumanPose pose;
      HumanPose::SetKeys(&pose, &Skeletons[s].Parts[p], &bodies);
      FUZZ_CHECK(pose.KeyCount == bodies.BodyCount);
    }
    for (const Animation& a : Skeletons[s].Animations)
      if (a.PoseCount >= 2) BodyArray::InterpolateTransforms(&bodies, a.Poses[0].Keys, a.Poses[1].Keys, 0.5f);
  }
  FindPose(0);
  FindPoseFromEnd(1);
  FindDefaultPose();
  Free();
  return 0;
}
