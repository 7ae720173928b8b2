// The drivers' movements "data\move\steer_SET[_F].ban" and
// "data\move\sit_SET[_F].ban" for every animation set of content/human/moves.txt:
// the figure of content/human/figures.txt with its arms reaching the hands to
// the steering wheel (from full left lock to full right lock) or to the lap.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "content_builder.h"
#include "frame/binary_file.h"
#include "frame/fixed_point_io.h"
#include "graphics/animation.h"
#include "human_recipe.h"

namespace {

Vec3 Add(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& a, float s) { return Vec3{a.x * s, a.y * s, a.z * s}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
// Divides by the length, so v must not be zero.
Vec3 Unit(const Vec3& v) { return Scale(v, 1.0f / Length(v)); }

struct Arm {
  int UpperArm, ForeArm, Hand;  // limb indices
  Vec3 Shoulder;                // the torso joint, right side
  float Upper, Fore, HandLength;
};

Arm FindArm(const SkeletonSource& s) {
  Arm arm{s.LimbIndex("upperarm"), s.LimbIndex("forearm"), s.LimbIndex("hand"), {}, 0, 0, 0};
  // The shoulder is the joint whose LimbB is the upper arm; without such a joint it stays at the
  // origin.
  for (const JointSource& j : s.Joints)
    if (j.LimbB == arm.UpperArm) arm.Shoulder = j.At;
  const LimbSource& fore = s.Limbs[arm.ForeArm];
  const LimbSource& hand = s.Limbs[arm.Hand];
  // The forearm's From is taken as the elbow and its To as the wrist, so the upper arm is measured
  // from the shoulder to From.
  arm.Upper = Length(Sub(arm.Shoulder, fore.From));
  arm.Fore = Length(Sub(fore.To, fore.From));
  arm.HandLength = Length(Sub(hand.To, hand.From));
  return arm;
}

// The elbow of a right arm reaching from the shoulder to the wrist, bent
// outwards and down.
Vec3 Elbow(const Arm& arm, const Vec3& wrist) {
  const Vec3 d = Sub(wrist, arm.Shoulder);
  float reach = Length(d);
  // Stops just short of a straight arm, so the elbow keeps a slight bend when the wrist is at or
  // beyond full reach.
  const float most = (arm.Upper + arm.Fore) * 0.999f;
  if (reach > most) reach = most;
  const Vec3 u = Unit(d);
  // Law of cosines: along is the distance from the shoulder to the elbow's foot on the
  // shoulder-wrist line, out its height above that line. With Upper 0.3, Fore 0.25 and reach 0.4,
  // along is 0.1875 / 0.8 = 0.234 and out about 0.187. The fmax covers a wrist too close for the
  // two lengths to form a triangle.
  const float along = (arm.Upper * arm.Upper - arm.Fore * arm.Fore + reach * reach) / (2 * reach);
  const float out = std::sqrt(std::fmax(arm.Upper * arm.Upper - along * along, 0.0f));
  const Vec3 pole{0.5f, 0.0f, -1.0f};
  // Removes the part of pole that lies along the arm, leaving the bend direction at right angles
  // to it. The arm must not point exactly along pole, or nothing remains to normalise.
  const Vec3 v = Unit(Sub(pole, Scale(u, Dot(pole, u))));
  return Add(Add(arm.Shoulder, Scale(u, along)), Scale(v, out));
}

// Places the three arm limbs for a right-side wrist and grip direction.
void PlaceArm(const SkeletonSource& source, Skeleton& s, const Arm& arm, const Vec3& wrist) {
  const Vec3 elbow = Elbow(arm, wrist);
  // This limb runs from the elbow towards the shoulder, at its own measured length.
  PlaceLimbRecord(source.Limbs[arm.UpperArm], elbow, Add(elbow, Scale(Unit(Sub(arm.Shoulder, elbow)), arm.Upper)),
                  &s.Limbs[arm.UpperArm]);
  PlaceLimbRecord(source.Limbs[arm.ForeArm], elbow, wrist, &s.Limbs[arm.ForeArm]);
  // The hand points straight forward along +y, whatever the angle of the forearm.
  PlaceLimbRecord(source.Limbs[arm.Hand], wrist, Add(wrist, Vec3{0, arm.HandLength, 0}), &s.Limbs[arm.Hand]);
}

Vec3 Mirrored(const Vec3& v) { return Vec3{-v.x, v.y, v.z}; }

// One key pose: the right hand's wrist at right, the left one's at left.
void PoseKeys(const SkeletonSource& source, Skeleton& s, BodyArray& bodies, const Arm& arm, const Vec3& right,
              const Vec3& left, FixedTransform* keys) {
  // Fills every key first, so bodies outside the arms keep their current transforms; keys needs
  // room for BodyCount entries.
  BodyArray::GetTransforms(&bodies, keys);
  std::vector<FixedTransform> other((size_t)bodies.BodyCount);
  for (int side = 0; side < 2; ++side) {
    // The arm solver knows only right arms, so the left wrist is mirrored to the right side,
    // solved there, and the result read from the limb's second body.
    PlaceArm(source, s, arm, side ? Mirrored(left) : right);
    for (int limb : {arm.UpperArm, arm.ForeArm, arm.Hand}) {
      LimbRecord& l = s.Limbs[limb];
      LimbRecord::PlaceBodies(&l, &bodies.Bodies[l.FirstBody]);
    }
    BodyArray::GetTransforms(&bodies, other.data());
    for (int limb : {arm.UpperArm, arm.ForeArm, arm.Hand}) {
      // A limb's right body is at FirstBody and its left one at FirstBody + 1. Only the body of
      // the current side is copied, so the second pass leaves the right arm's keys intact.
      const int body = s.Limbs[limb].FirstBody + side;
      keys[body] = other[(size_t)body];
    }
  }
}

int WriteMove(const char* move, const MoveSet& set, int female, int keyCount,
              const std::vector<std::vector<FixedTransform>>& poses) {
  char path[64];
  FormatMovePath(path, sizeof path, move, set.Name.c_str(), female);
  MakeFoldersFor(path);
  BinaryFile f;
  if (!f.Create(nullptr, path, "ZNANIM", 0, AnimationFileVersion)) return 0;
  f.WriteInt(0);
  const float speed = 1.0f;
  int32_t bits;
  // Floats are stored as their raw bit pattern through WriteInt, here and for the key times.
  memcpy(&bits, &speed, 4);
  f.WriteInt(bits);
  f.WriteShort((int)poses.size());
  // The counts precede the data, so every pose must hold exactly keyCount transforms.
  f.WriteShort(keyCount);
  for (size_t i = 0; i < poses.size(); ++i) {
    // Times spread evenly from 0 to 1: five poses get 0, 0.25, 0.5, 0.75 and 1, a single pose gets
    // 0.
    const float time = poses.size() > 1 ? (float)i / (float)(poses.size() - 1) : 0.0f;
    memcpy(&bits, &time, 4);
    f.WriteInt(bits);
    for (const FixedTransform& t : poses[i]) WriteFixedTransform(t, f);
  }
  return f.Close();
}

int BuildFigureMoves(const SkeletonSource& source, int female, const std::vector<MoveSet>& sets) {
  Skeleton s;
  MakeSkeleton(source, &s);
  BodyArray bodies;
  Skeleton::BuildBodyArray(&s, &bodies);
  const Arm arm = FindArm(source);
  const int keys = bodies.BodyCount;
  int ok = 1;
  for (const MoveSet& set : sets) {
    std::vector<std::vector<FixedTransform>> steer;
    for (int i = 0; i < set.Frames; ++i) {
      // Frame 0 is full left lock: the wheel turned anticlockwise as the driver sees it.
      const float t = set.Frames > 1 ? (float)i / (float)(set.Frames - 1) : 0.5f;
      // With Turn 90 and five frames the angle runs 90, 45, 0, -45, -90 degrees; a single frame
      // gets 0, the wheel held straight. At +90 the right hand is at the top of the rim.
      const float angle = (1.0f - 2.0f * t) * set.Turn * (float)Pi / 180.0f;
      const Vec3 rim{set.Radius * std::cos(angle), 0.0f, set.Radius * std::sin(angle)};
      // Sets the wrist half a hand behind the rim, so the middle of the forward-pointing hand lies
      // on it.
      const Vec3 back{0, -arm.HandLength / 2, 0};
      std::vector<FixedTransform> pose((size_t)keys);
      // The left hand takes the opposite point of the rim, hence Sub where the right one has Add.
      PoseKeys(source, s, bodies, arm, Add(Add(set.Wheel, rim), back), Add(Sub(set.Wheel, rim), back), pose.data());
      steer.push_back(pose);
    }
    std::vector<std::vector<FixedTransform>> sit(1, std::vector<FixedTransform>((size_t)keys));
    const Vec3 lap{0.12f, set.LapY, set.LapZ};
    PoseKeys(source, s, bodies, arm, lap, Mirrored(lap), sit[0].data());
    // A failed write is remembered, but the remaining files are still written.
    ok &= WriteMove("steer", set, female, keys, steer);
    ok &= WriteMove("sit", set, female, keys, sit);
  }
  BodyArray::Free(&bodies);
  return ok;
}

}  // namespace

int BuildDriverMoves(const ContentContext& context) {
  HumanRecipe recipe;
  std::vector<MoveSet> sets;
  if (!ReadHumanRecipe(context.SourceFolder, &recipe) || !ReadMoveSets(context.SourceFolder, &sets)) return 0;
  // The male figure's skeleton is key 0, the female's key 1 ("_F").
  if (recipe.Skeletons.size() < 2) return 0;
  // The female figure's files are attempted only after all the male ones succeeded.
  return BuildFigureMoves(recipe.Skeletons[0], 0, sets) && BuildFigureMoves(recipe.Skeletons[1], 1, sets);
}
