/*
 * Loads key-pose animations of figures, from their own file or from a record in an open one, and
 * builds a one-pose still animation when a movement cannot be loaded. Load opens the file and
 * hands it to Read, which checks the counts, allocates the poses and has each track read its
 * transforms. An Animation owns its poses and each track its keys, so Free releases both.
 */
#include "graphics/animation.h"

#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/fixed_point_io.h"
#include "graphics/body_array.h"
#include "graphics/file_room.h"

namespace {

const int kTransformBytes = 48;
const int kMaxKeys = 256;  // bodies of one figure

}  // namespace

// Takes over keys, which the track later releases with delete[]. Keys already held are not freed,
// so the track must be a fresh one.
void AnimationTrack::Init(AnimationTrack* track, FixedTransform* keys) {
  track->Time = 0.0f;
  track->Keys = keys;
}

void AnimationTrack::Read(AnimationTrack* track, BinaryFile& file, int keyCount, int stored) {
  track->Time = file.ReadFloat();
  delete[] track->Keys;
  track->Keys = new FixedTransform[keyCount];
  // With 25 stored and 20 bodies, 20 are kept and 5 go to spare, which leaves the file at the next
  // pose; with 30 bodies the last 5 become the identity.
  const int read = stored < keyCount ? stored : keyCount;
  for (int i = 0; i < read; ++i) ReadFixedTransform(track->Keys[i], file);
  for (int i = read; i < keyCount; ++i) track->Keys[i] = FixedTransform{FixedMatrix{{65536, 0, 0, 0, 65536, 0, 0, 0, 65536}}, FixedVec{0, 0, 0}};
  FixedTransform spare;
  for (int i = keyCount; i < stored; ++i) ReadFixedTransform(spare, file);
}

// Overwrites Poses without releasing it, so an animation that owns poses must go through Free.
void Animation::Clear(Animation* animation) {
  animation->Value = 0;
  animation->Speed = 1.0f;
  animation->PoseCount = 0;
  animation->Cleared = 0;
  animation->Poses = nullptr;
  animation->KeyCount = 0;
}

void Animation::Free(Animation* animation) {
  delete[] animation->Poses;
  Clear(animation);
}

int Animation::Read(Animation* animation, BinaryFile& file, int keyCount, int) {
  Free(animation);
  const int32_t value = file.ReadInt();
  const float speed = file.ReadFloat();
  const int poses = file.ReadShort() & 0xffff;
  int stored = file.ReadShort() & 0xffff;
  if (stored == 0) stored = DefaultStoredKeys;
  if (file.PastEnd || keyCount <= 0 || keyCount > kMaxKeys) return 0;
  // Tested before allocating, so a damaged count is refused first: 25 stored transforms need 4 +
  // 25 * 48 = 1204 bytes a pose.
  if (!FileHasRoom(file, poses, 4 + (int64_t)stored * kTransformBytes)) return 0;
  animation->Value = value;
  animation->Speed = speed;
  animation->KeyCount = keyCount;
  // No poses still counts as loaded; Poses stays null.
  if (poses == 0) return 1;
  animation->Poses = new AnimationTrack[poses];
  animation->PoseCount = (uint16_t)poses;
  for (int i = 0; i < poses; ++i) AnimationTrack::Read(&animation->Poses[i], file, keyCount, stored);
  if (!file.PastEnd) return 1;
  Free(animation);
  return 0;
}

int Animation::Load(Animation* animation, const char* path, int keyCount) {
  Free(animation);
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(nullptr, path, "ZNANIM", &reserved, &version, AnimationFileVersion, 0)) return 0;
  const int ok = Read(animation, file, keyCount, version);
  file.Close();
  return ok;
}

void Animation::SetStaticPose(Animation* animation, BodyArray* bodyArray) {
  Free(animation);
  animation->Speed = 1.0f;
  animation->Cleared = 0;
  animation->KeyCount = bodyArray->BodyCount;
  animation->Poses = new AnimationTrack[1];
  animation->PoseCount = 1;
  // The track takes over the exported array and reads it as BodyCount transforms.
  AnimationTrack::Init(&animation->Poses[0], BodyArray::ExportTransforms(bodyArray));
}

int AnimatedPart::Read(AnimatedPart* part, BinaryFile& file, int keyCount, int version) {
  Free(part);
  part->Flags = file.ReadInt();
  part->Second = file.ReadInt();
  file.ReadBytes(part->Name, 16);
  part->Name[15] = 0;
  if (!Animation::Read(&part->Main, file, keyCount, version)) return 0;
  // The second animation and its floats are read only with this bit; otherwise Floats keep 0 and 1
  // from Free.
  if (part->Flags & SecondAnimationBit) {
    if (!Animation::Read(&part->Other, file, keyCount, version)) return 0;
    part->Floats[0] = file.ReadFloat();
    part->Floats[1] = file.ReadFloat();
  }
  return !file.PastEnd;
}

void AnimatedPart::Free(AnimatedPart* part) {
  Animation::Free(&part->Main);
  Animation::Free(&part->Other);
  part->Floats[0] = 0.0f;
  part->Floats[1] = 1.0f;
}

void FormatMovePath(char* path, int size, const char* move, const char* setName, int female) {
  // Uses at most 8 characters of the set name: walk, standard1 and female give
  // data\move\walk_standard_F.ban.
  snprintf(path, (size_t)size, "data\\move\\%s_%.8s%s.ban", move, setName, female ? "_F" : "");
}

int LoadMoveAnimation(Animation* animation, const char* move, const char* setName, int female,
                      BodyArray* bodyArray) {
  char path[64];
  FormatMovePath(path, sizeof path, move, setName, female);
  if (Animation::Load(animation, path, bodyArray->BodyCount)) return 1;
  Animation::SetStaticPose(animation, bodyArray);
  return 0;
}
