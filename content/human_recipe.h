// The readable sources of the driver figures (content/human/figures.txt) and
// of their movements (content/human/moves.txt), and what the generators make
// of them: the program's skeleton records and the seated figure meshes.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "frame/fixed_point.h"
#include "graphics/human_system.h"

struct LimbSource {
  std::string Name;
  int Pair = 0;
  char Axis = 'z';        // the long axis, y or z
  float HalfWidth = 0, HalfDepth = 0;
  Vec3 From{}, To{};
  int Column = 0;
};

struct JointSource {
  int Type = 0;
  int LimbA = 0, LimbB = 0;
  Vec3 At{};
  float Limit[2] = {};
};

struct SkeletonSource {
  std::string Name;
  float Density = 1000;
  std::vector<LimbSource> Limbs;
  std::vector<JointSource> Joints;
  int LimbIndex(const std::string& name) const;
};

struct FigureSource {
  int Flags = 0, Skeleton = 0;
  float Value = 1;
  std::string Name;
  std::vector<std::array<Colour4, 3>> Rows;
};

struct HumanRecipe {
  std::vector<SkeletonSource> Skeletons;
  std::vector<FigureSource> Figures;
  float Levels[4] = {};
};

struct MoveSet {
  std::string Name;
  Vec3 Wheel{};
  float Radius = 0, Turn = 0;  // metres, degrees
  int Frames = 0;
  float LapY = 0, LapZ = 0;
};

bool ReadHumanRecipe(const std::string& contentFolder, HumanRecipe* recipe);
bool ReadMoveSets(const std::string& contentFolder, std::vector<MoveSet>* sets);
// Places a limb's record along from -> to with the shape of source.
void PlaceLimbRecord(const LimbSource& source, const Vec3& from, const Vec3& to, LimbRecord* record);
// The skeleton record of a source skeleton (limbs and joints, no animations).
void MakeSkeleton(const SkeletonSource& source, Skeleton* skeleton);
// The figure's boxes, one per limb at every level, its colour rows from the figure.
void MakeFigureObject(const HumanRecipe& recipe, const FigureSource& figure, EObject* object);
