// The driver and spectator figures "data\hmn\hmn.hmn" (magic "ZNHSYS"):
// skeletons of box-shaped limbs joined by joints, with their animations, and
// figure meshes whose points belong to limbs. Every figure mesh gives one entry
// per colour row, each with four detail levels.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "graphics/animation.h"
#include "graphics/body_array.h"
#include "graphics/object_file.h"
#include "ui/colours.h"

struct Screen;
class ObjectNode;

enum { HumanFileVersion = 250, SkeletonAnimationSlots = 18, FigureLevels = 4 };

struct LimbRecord {
  enum { PairBit = 1 };
  int32_t Flags;
  int32_t FirstBody;  // filled when the bodies are built
  float Half[3];      // metres
  FixedVec Position;
  float Angles[3];    // radians
  Colour4 Colour;

  int BodyCount() const { return Flags & PairBit ? 2 : 1; }
  static void Read(LimbRecord* limb, BinaryFile& file);
  static void SetUpBodies(LimbRecord* limb, LimbBody* bodies, float density);
  static void PlaceBodies(LimbRecord* limb, LimbBody* bodies);
};

struct JointRecord {
  enum { PairBit = 1 };
  int32_t Type;
  int32_t Flags;
  int32_t FirstJoint;
  FixedVec Position;
  float Limit[2];  // degrees
  int32_t LimbA, LimbB;
  float Angles[3];

  int JointCount() const { return Flags & PairBit ? 2 : 1; }
  static void Read(JointRecord* joint, BinaryFile& file);
  static void SetUp(JointRecord* joint, const LimbRecord* limbs, BodyArray* array);
  static void ClearState(JointRecord* joint, BodyArray* array);
};

struct Skeleton {
  float Density = 1000.0f;
  int32_t LimbCount = 0, JointCount = 0, PartCount = 0;
  LimbRecord* Limbs = nullptr;
  JointRecord* Joints = nullptr;
  Animation Animations[SkeletonAnimationSlots];
  AnimatedPart* Parts = nullptr;

  ~Skeleton() { Free(this); }
  int BodyCount() const;
  // 1 read; 0 for counts that the file cannot hold or indices out of range.
  static int Read(Skeleton* skeleton, BinaryFile& file, int version);
  static void BuildBodyArray(Skeleton* skeleton, BodyArray* array);
  static void Free(Skeleton* skeleton);
};

struct FigureMesh {
  enum { ChoosableBit = 1, DefaultBit = 4 };
  int32_t Flags = 0;
  int32_t SkeletonIndex = 0;
  float Value = 0.0f;
  EObject Object{};
};

struct FigureEntry {
  int32_t Flags = 0;
  int32_t SkeletonIndex = 0;
  float Value = 0.0f;
  EObject* Object = nullptr;
  ObjectNode* Levels[FigureLevels] = {};  // level 0 nearest
};

namespace HumanSystem {
extern int Loaded;
extern int SkeletonCount;
extern int FigureMeshCount;
extern Skeleton* Skeletons;
extern BodyArray* BodyArrays;  // one per skeleton, built with the meshes
extern FigureMesh* FigureMeshes;
extern FigureEntry* Entries;
extern int EntryCount;

// 1 loaded; 0 failed or already loaded (the file's failure is shown over the screen).
int Load(Screen* screen);
int ReadFile(Screen* screen);
void BuildMeshes();
void FreeMeshes();
void Rebuild();
void Free();
// The first choosable entry on skeleton key; the entry count when none; 0 when not loaded.
int FindPose(int key);
// The last such entry above 0; 0 when none or not loaded.
int FindPoseFromEnd(int key);
// The entry's skeleton index; 2 when not loaded or out of range.
int GetPoseValue(int index);
FigureEntry* FindDefaultPose();
}  // namespace HumanSystem
