/*
 * Reads the figure and movement recipes line by line and turns them into skeleton records and box
 * meshes. ReadHumanRecipe fills a HumanRecipe and checks its cross references, and the Make
 * functions rely on those checks when they index by skeleton or limb. MakeFigureObject builds a
 * temporary skeleton with MakeSkeleton, which places each limb through PlaceLimbRecord, and hangs
 * a box on every limb, so mesh and skeleton agree. The order of the limbs in the recipe becomes
 * the limb number in joints and mesh points.
 */
#include "human_recipe.h"

#include <cmath>
#include <cstdio>

#include "recipe_lines.h"
#include "model_objects.h"

namespace {

Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
FixedVec ToFixed(const Vec3& v) { return FixedVec{FloatToFixed(v.x), FloatToFixed(v.y), FloatToFixed(v.z)}; }

bool ReadVec(std::istream& in, Vec3* v) { return (bool)(in >> v->x >> v->y >> v->z); }

// A failed read is not reported here: it stays on the stream, and the "row" branch of
// ReadHumanRecipe tests the stream after all three colours.
Colour4 ReadColour(std::istream& in) {
  int r = 0, g = 0, b = 0;
  in >> r >> g >> b;
  Colour4 c;
  SetColour4(&c, r, g, b);
  return c;
}

// Reads name, pair word, axis, half width, half depth, "from" x y z, "to" x y z and column, in
// that order. Any pair word other than "pair" makes a single limb.
bool ReadLimb(std::istream& in, LimbSource* limb) {
  std::string pair, from, to;
  in >> limb->Name >> pair >> limb->Axis >> limb->HalfWidth >> limb->HalfDepth >> from;
  if (!in || from != "from" || !ReadVec(in, &limb->From) || !(in >> to) || to != "to" || !ReadVec(in, &limb->To) ||
      !(in >> limb->Column))
    return false;
  limb->Pair = pair == "pair";
  return limb->Axis == 'y' || limb->Axis == 'z';
}

// Limb names are looked up at once, so a skeleton's limbs must stand before the joints that use
// them.
bool ReadJoint(std::istream& in, const SkeletonSource& s, JointSource* joint) {
  std::string a, b;
  in >> joint->Type >> a >> b;
  if (!in || !ReadVec(in, &joint->At) || !(in >> joint->Limit[0] >> joint->Limit[1])) return false;
  joint->LimbA = s.LimbIndex(a);
  joint->LimbB = s.LimbIndex(b);
  return joint->LimbA >= 0 && joint->LimbB >= 0;
}

// Box corners in the order of the limb bodies' contact points.
const float kCorner[8][3] = {{1, 1, 1},  {-1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                             {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
// Twelve outward triangles over those corners.
const int kBoxFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 2, 6}, {0, 6, 4},
                              {1, 5, 7}, {1, 7, 3}, {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6}};

}  // namespace

// Gives the first limb of that name, or -1 when there is none; a later limb with the same name
// cannot be reached by a joint.
int SkeletonSource::LimbIndex(const std::string& name) const {
  for (size_t i = 0; i < Limbs.size(); ++i)
    if (Limbs[i].Name == name) return (int)i;
  return -1;
}

bool ReadHumanRecipe(const std::string& folder, HumanRecipe* recipe) {
  // The open blocks. They point into vectors that may move when they grow, so each is set again
  // right after its vector gets a new element, and "end" clears both. A limb, joint or row outside
  // its block falls through to the refusal below.
  SkeletonSource* skeleton = nullptr;
  FigureSource* figure = nullptr;
  const bool read = ReadRecipeLines(folder + "/human/figures.txt", [&](const std::string& word, std::istream& in) {
    if (word == "skeleton") {
      recipe->Skeletons.emplace_back();
      skeleton = &recipe->Skeletons.back();
      return (bool)(in >> skeleton->Name >> skeleton->Density);
    }
    if (word == "limb" && skeleton) {
      skeleton->Limbs.emplace_back();
      return ReadLimb(in, &skeleton->Limbs.back());
    }
    if (word == "joint" && skeleton) {
      skeleton->Joints.emplace_back();
      return ReadJoint(in, *skeleton, &skeleton->Joints.back());
    }
    if (word == "levels") return (bool)(in >> recipe->Levels[0] >> recipe->Levels[1] >> recipe->Levels[2] >> recipe->Levels[3]);
    if (word == "figure") {
      recipe->Figures.emplace_back();
      figure = &recipe->Figures.back();
      return (bool)(in >> figure->Flags >> figure->Skeleton >> figure->Value >> figure->Name);
    }
    if (word == "row" && figure) {
      std::array<Colour4, 3> row;
      for (Colour4& c : row) c = ReadColour(in);
      figure->Rows.push_back(row);
      return (bool)in;
    }
    if (word != "end") return false;
    skeleton = nullptr;
    figure = nullptr;
    return true;
  });
  if (!read) return false;
  // Checked after the whole file is read, so a figure may stand before the skeleton it names by
  // index. A figure needs at least one colour row.
  for (const FigureSource& f : recipe->Figures)
    if (f.Skeleton < 0 || f.Skeleton >= (int)recipe->Skeletons.size() || f.Rows.empty()) return false;
  return !recipe->Skeletons.empty() && !recipe->Figures.empty();
}

bool ReadMoveSets(const std::string& folder, std::vector<MoveSet>* sets) {
  const bool read = ReadRecipeLines(folder + "/human/moves.txt", [&](const std::string& word, std::istream& in) {
    MoveSet s;
    if (word != "set" || !(in >> s.Name) || !ReadVec(in, &s.Wheel) ||
        !(in >> s.Radius >> s.Turn >> s.Frames >> s.LapY >> s.LapZ) || s.Frames < 1 || s.Name.size() > 7)
      return false;
    sets->push_back(s);
    return true;
  });
  return read && !sets->empty();
}

// Sets the middle, half sizes and angles of a box whose long axis runs from one point to the
// other. The points must differ, because the direction is divided by their distance.
void PlaceLimbRecord(const LimbSource& l, const Vec3& from, const Vec3& to, LimbRecord* r) {
  const Vec3 d = Sub(to, from);
  const float len = Length(d);
  const Vec3 u{d.x / len, d.y / len, d.z / len};
  r->Position = ToFixed(Vec3{(from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2});
  // Angles that turn the long axis onto the limb (c stays 0).
  if (l.Axis == 'z') {
    r->Half[0] = l.HalfWidth, r->Half[1] = l.HalfDepth, r->Half[2] = len / 2;
    // The box is tilted about x by Angles[1], then turned about z by Angles[0], which carries the
    // z axis to (sin a sin b, -cos a sin b, cos b). A limb along +x gets 90 degrees for both.
    r->Angles[1] = std::acos(u.z);
    // An upright limb has no heading, so the turn is set to 0 instead of being taken from rounding
    // noise.
    r->Angles[0] = std::fabs(std::sin(r->Angles[1])) > 1e-6f ? std::atan2(u.x, -u.y) : 0.0f;
  } else {
    r->Half[0] = l.HalfWidth, r->Half[1] = len / 2, r->Half[2] = l.HalfDepth;
    // The same two turns carry the y axis to (-sin a cos b, cos a cos b, sin b), hence asin here
    // and the other signs below.
    r->Angles[1] = std::asin(u.z);
    r->Angles[0] = std::atan2(-u.x, u.y);
  }
  r->Angles[2] = 0;
}

// Drops what the skeleton held before and fills it anew. The arrays are zeroed on allocation, so
// fields not set here, such as the joint angles, are 0.
void MakeSkeleton(const SkeletonSource& source, Skeleton* s) {
  Skeleton::Free(s);
  s->Density = source.Density;
  s->LimbCount = (int)source.Limbs.size();
  s->Limbs = new LimbRecord[s->LimbCount]();
  for (int i = 0; i < s->LimbCount; ++i) {
    const LimbSource& l = source.Limbs[i];
    LimbRecord& r = s->Limbs[i];
    r.Flags = l.Pair ? LimbRecord::PairBit : 0;
    PlaceLimbRecord(l, l.From, l.To, &r);
    SetColour4(&r.Colour, 128, 128, 128);
  }
  s->JointCount = (int)source.Joints.size();
  // Keeps at least one element, so the array exists even for a skeleton without joints.
  s->Joints = new JointRecord[s->JointCount > 0 ? s->JointCount : 1]();
  for (int i = 0; i < s->JointCount; ++i) {
    const JointSource& j = source.Joints[i];
    JointRecord& r = s->Joints[i];
    r.Type = j.Type;
    // A joint is paired as soon as either of its limbs is.
    r.Flags = source.Limbs[j.LimbA].Pair || source.Limbs[j.LimbB].Pair ? JointRecord::PairBit : 0;
    r.Position = ToFixed(j.At);
    r.Limit[0] = j.Limit[0];
    r.Limit[1] = j.Limit[1];
    r.LimbA = j.LimbA;
    r.LimbB = j.LimbB;
  }
}

void MakeFigureObject(const HumanRecipe& recipe, const FigureSource& figure, EObject* o) {
  const SkeletonSource& source = recipe.Skeletons[figure.Skeleton];
  Skeleton skeleton;
  MakeSkeleton(source, &skeleton);
  const int limbs = skeleton.LimbCount;
  // The white picture "data\pic\FIGURE.raw" under the colour rows, lit by
  // the scene (the unnamed default plain material is the pre-lit one, which
  // draws a figure black).
  MakeModelObject(o, figure.Name.c_str(), limbs * 8, limbs * 12 * 4, (int)figure.Rows.size(), 3, "FIGURE", 0);
  o->LevelCount = 4;
  for (int k = 0; k < 4; ++k) o->LevelDistance[k] = FloatToFixed(recipe.Levels[k]);
  for (int r = 0; r < (int)figure.Rows.size(); ++r)
    for (int c = 0; c < 3; ++c) {
      const Colour4& col = figure.Rows[r][c];
      SetModelCell(o, r, c, col.R, col.G, col.B, "");
    }
  int t = 0;
  for (int i = 0; i < limbs; ++i) {
    const LimbRecord& limb = skeleton.Limbs[i];
    Matrix3 m;
    LimbOrientation(limb.Angles[0], limb.Angles[1], limb.Angles[2], &m);
    const Vec3 centre{FixedToFloatValue(limb.Position.x), FixedToFloatValue(limb.Position.y),
                      FixedToFloatValue(limb.Position.z)};
    for (int k = 0; k < 8; ++k) {
      // The corner number holds the signs: bit 0 set means -x, bit 1 -y and bit 2 -z. Corner 5 is
      // therefore (-1, 1, -1), and in limb 2 it is point 21.
      const Vec3 local{kCorner[k][0] * limb.Half[0], kCorner[k][1] * limb.Half[1], kCorner[k][2] * limb.Half[2]};
      Vec3 w;
      m.TimesVec(local, w);
      ModelPoint& p = o->Points[i * 8 + k];
      p.Flags = limb.BodyCount() == 2 ? ModelPoint::TwinBit : 0;
      p.Limb = (uint8_t)i;
      p.Position = ToFixed(Vec3{centre.x + w.x, centre.y + w.y, centre.z + w.z});
    }
    // The four levels repeat the same twelve faces over the same eight points, which is why there
    // are 48 triangles a limb but no extra points. Limb 2 at level 1 starts at triangle 108.
    for (int level = 0; level < 4; ++level)
      for (const auto& face : kBoxFaces)
        SetModelTriangle(&o->Triangles[t++], i * 8 + face[0], i * 8 + face[1], i * 8 + face[2],
                         source.Limbs[i].Column, level, limb.BodyCount() == 2);
  }
}
