// The human system "data\hmn\hmn.hmn": the male and the female driver on
// skeleton keys 0 and 1, from content/human/figures.txt.
#include <cstdio>
#include <cstring>

#include "content_builder.h"
#include "frame/binary_file.h"
#include "human_recipe.h"
#include "object_file_writer.h"

namespace {

// Stores the bit pattern of the float unchanged as a 32-bit integer, so 1.0 goes out as
// 0x3F800000. Copying the bytes avoids a conversion to a whole number.
void WriteFloat(BinaryFile& f, float v) {
  int32_t bits;
  memcpy(&bits, &v, 4);
  f.WriteInt(bits);
}

// The order of the writes is the file format, with each count ahead of its records. Positions are
// already fixed point and go out as integers, while sizes, angles and limits go through
// WriteFloat.
void WriteSkeleton(BinaryFile& f, const Skeleton& s) {
  WriteFloat(f, s.Density);
  f.WriteInt(s.LimbCount);
  for (int i = 0; i < s.LimbCount; ++i) {
    const LimbRecord& l = s.Limbs[i];
    f.WriteInt(l.Flags);
    for (float h : l.Half) WriteFloat(f, h);
    f.WriteInt(l.Position.x);
    f.WriteInt(l.Position.y);
    f.WriteInt(l.Position.z);
    for (float a : l.Angles) WriteFloat(f, a);
    WriteColour4(&l.Colour, f);
  }
  f.WriteInt(s.JointCount);
  for (int i = 0; i < s.JointCount; ++i) {
    const JointRecord& j = s.Joints[i];
    f.WriteInt(j.Type);
    f.WriteInt(j.Flags);
    f.WriteInt(j.Position.x);
    f.WriteInt(j.Position.y);
    f.WriteInt(j.Position.z);
    for (float a : j.Angles) WriteFloat(f, a);
    WriteFloat(f, j.Limit[0]);
    WriteFloat(f, j.Limit[1]);
    f.WriteInt(j.LimbA);
    f.WriteInt(j.LimbB);
  }
  f.WriteInt(0);  // animations: the drivers' movements are files of their own
  f.WriteInt(0);  // animated parts
}

}  // namespace

int BuildHumanSystem(const ContentContext& context) {
  HumanRecipe recipe;
  // The recipe is read and checked before the file is created, so a bad recipe leaves an existing
  // file untouched.
  if (!ReadHumanRecipe(context.SourceFolder, &recipe)) return 0;
  const char* path = "data\\hmn\\hmn.hmn";
  MakeFoldersFor(path);
  BinaryFile f;
  if (!f.Create(nullptr, path, "ZNHSYS", 0, HumanFileVersion)) return 0;
  f.WriteInt((int)recipe.Figures.size());
  for (const FigureSource& figure : recipe.Figures) {
    f.WriteInt(figure.Flags);
    // An index into the skeleton list written after the figures, so that list must keep the
    // recipe's order.
    f.WriteInt(figure.Skeleton);
    WriteFloat(f, figure.Value);
    EObject object;
    MakeFigureObject(recipe, figure, &object);
    WriteModelRecord(&object, f, ModelFileVersion, 1);
    EObject::Free(&object);
  }
  f.WriteInt((int)recipe.Skeletons.size());
  for (const SkeletonSource& source : recipe.Skeletons) {
    Skeleton s;
    MakeSkeleton(source, &s);
    WriteSkeleton(f, s);
  }
  return f.Close();
}
