// Key-pose animations of figures (files with magic "ZNANIM" and the records
// inside the human-system file): each key pose holds one transform per body of
// the figure's skeleton.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct BinaryFile;
struct BodyArray;

enum { AnimationFileVersion = 250, DefaultStoredKeys = 25 };

struct AnimationTrack {
  float Time = 0.0f;             // the pose's time value; 0 for a still pose
  FixedTransform* Keys = nullptr;  // one per body of the figure

  AnimationTrack() = default;
  AnimationTrack(const AnimationTrack&) = delete;
  AnimationTrack& operator=(const AnimationTrack&) = delete;
  ~AnimationTrack() { delete[] Keys; }

  static void Init(AnimationTrack* track, FixedTransform* keys);
  // Reads the time value and stored transforms; keys beyond stored are the
  // identity. Stored transforms beyond keyCount are passed over.
  static void Read(AnimationTrack* track, BinaryFile& file, int keyCount, int stored);
};

struct Animation {
  int32_t Value = 0;          // read first, kept for the users
  float Speed = 1.0f;
  uint16_t PoseCount = 0;
  uint16_t Cleared = 0;
  AnimationTrack* Poses = nullptr;
  int32_t KeyCount = 0;       // transforms in every pose

  Animation() = default;
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;
  ~Animation() { Free(this); }

  static void Clear(Animation* animation);
  static void Free(Animation* animation);
  // 1 loaded; 0 for a missing, foreign, later or damaged file (nothing shown).
  static int Load(Animation* animation, const char* path, int keyCount);
  // One body; 0 (animation left empty) when the counts do not fit the file.
  static int Read(Animation* animation, BinaryFile& file, int keyCount, int version);
  // A still animation of the body array's current pose.
  static void SetStaticPose(Animation* animation, BodyArray* bodyArray);
};

struct AnimatedPart {
  enum { SecondAnimationBit = 4 };
  int32_t Flags = 0;
  int32_t Second = 0;
  char Name[16] = {};
  Animation Main;
  Animation Other;
  float Floats[2] = {0.0f, 1.0f};

  AnimatedPart() = default;
  ~AnimatedPart() { Free(this); }

  static int Read(AnimatedPart* part, BinaryFile& file, int keyCount, int version);
  static void Free(AnimatedPart* part);
};

// A driver's movement "data\move\%s_%s%s.ban" (move, animation set, "_F" for a
// female figure). When it cannot be loaded the animation is the still pose of
// the body array. 1 when the file was loaded.
int LoadMoveAnimation(Animation* animation, const char* move, const char* setName, int female,
                      BodyArray* bodyArray);
void FormatMovePath(char* path, int size, const char* move, const char* setName, int female);
