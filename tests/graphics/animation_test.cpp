// Animation files: stored key counts against the figure's bodies, empty
// animations, animated parts, the still pose for a missing movement, and files
// that are foreign, later or cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/binary_file.h"
#include "graphics/animation.h"
#include "graphics/body_array.h"
#include "test_support/temp_folder.h"

namespace {

// Builds animation files byte by byte in memory and checks what the loader makes of them. The Put
// functions append little-endian values, Body lays out poses and their keys with them, and
// AnimationFile puts an 8-byte header in front. The file tests write the result to a temporary
// program folder and load it by its game path, while the animated part is read straight from
// memory. A result of 1 means loaded and 0 refused or not found.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += (char)(v >> (8 * i) & 0xff);
}
void Put16(std::string& s, uint16_t v) {
  s += (char)(v & 0xff);
  s += (char)(v >> 8);
}
void PutFloat(std::string& s, float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  Put32(s, v);
}

// An animation body whose transform k of pose p has translation x = 1000 p + k.
std::string Body(int poses, int stored, int written) {
  std::string s;
  Put32(s, 7);
  PutFloat(s, 2.5f);
  Put16(s, (uint16_t)poses);
  // This count is independent of how many transforms really follow, so a file can claim 0 or 60000
  // keys and hold another number.
  Put16(s, (uint16_t)stored);
  for (int p = 0; p < poses; ++p) {
    PutFloat(s, 0.25f * p);
    for (int k = 0; k < written; ++k) {
      // Elements 0, 4 and 8 are the diagonal, so each matrix is the identity with 65536 as one.
      for (int e = 0; e < 9; ++e) Put32(s, e % 4 == 0 ? 65536 : 0);
      // The x value tells where a key came from: key 3 of pose 1 has 1003.
      Put32(s, (uint32_t)(1000 * p + k));
      Put32(s, 0);
      Put32(s, 0);
    }
  }
  return s;
}

std::string AnimationFile(const std::string& body, int version = 250, const char* magic = "ZNANIM") {
  std::string s(magic, 6);
  s += '\0';
  s += (char)version;
  return s + body;
}

}  // namespace

TEST(AnimationFile, StoredKeysAgainstTheFiguresBodies) {
  struct Case {
    int Stored, Written, KeyCount, Identities;
  };
  // A stored 0 still gives 25 keys for 25 bodies. With 25 stored for 30 bodies the last five
  // become identities, and with 6 stored for 4 bodies the two spare keys must be passed over.
  for (const Case& c : {Case{0, 25, 25, 0}, Case{25, 25, 30, 5}, Case{3, 3, 3, 0}, Case{6, 6, 4, 0}}) {
    TempProgramFolder folder;
    folder.Write("data/move/a.ban", AnimationFile(Body(2, c.Stored, c.Written)));
    Animation a;
    ASSERT_EQ(Animation::Load(&a, "data\\move\\a.ban", c.KeyCount), 1) << c.Stored;
    EXPECT_EQ(a.Value, 7);
    EXPECT_EQ(a.Speed, 2.5f);
    ASSERT_EQ(a.PoseCount, 2);
    EXPECT_EQ(a.Poses[1].Time, 0.25f);
    const int read = c.KeyCount - c.Identities;
    for (int k = 0; k < c.KeyCount; ++k) {
      // Pose 1 is checked because a wrong number of bytes taken for pose 0 would shift all its
      // values.
      const FixedTransform& t = a.Poses[1].Keys[k];
      EXPECT_EQ(t.Translation.x, k < read ? 1000 + k : 0) << k;
      EXPECT_EQ(t.Matrix.m[4], 65536);
    }
  }
}

TEST(AnimationFile, NoKeyPosesGivesAnEmptyAnimation) {
  TempProgramFolder folder;
  folder.Write("data/move/empty.ban", AnimationFile(Body(0, 25, 0)));
  Animation a;
  ASSERT_EQ(Animation::Load(&a, "data\\move\\empty.ban", 15), 1);
  EXPECT_EQ(a.PoseCount, 0);
  EXPECT_EQ(a.Poses, nullptr);
  Animation::Free(&a);
  // The file had set 2.5, so freeing also puts the speed back to 1.
  EXPECT_EQ(a.Speed, 1.0f);
}

TEST(AnimationFile, ForeignLaterAndShortFilesAreRefused) {
  TempProgramFolder folder;
  const std::string good = AnimationFile(Body(3, 4, 4));
  // The last one claims 60000 times 60000 keys, 3.6 billion, more than a signed 32-bit count can
  // hold, with one key written per pose.
  std::vector<std::string> bad = {AnimationFile(Body(3, 4, 4), 251), AnimationFile(Body(3, 4, 4), 250, "ZNOBJX"),
                                  AnimationFile(Body(60000, 60000, 1))};
  // The good file has 608 bytes: 8 of header, 12 of counts and 3 poses of 196. Steps of 7 cut it
  // in the header, between fields and inside them.
  for (size_t n = 0; n < good.size(); n += 7) bad.push_back(good.substr(0, n));
  bad.push_back(good.substr(0, good.size() - 1));
  for (const std::string& bytes : bad) {
    folder.Write("data/move/bad.ban", bytes);
    Animation a;
    EXPECT_EQ(Animation::Load(&a, "data\\move\\bad.ban", 4), 0) << bytes.size();
    EXPECT_EQ(a.PoseCount, 0);
  }
  // The same path with whole bytes loads, so the refusals above came from the contents.
  folder.Write("data/move/bad.ban", good);
  Animation a;
  EXPECT_EQ(Animation::Load(&a, "data\\move\\bad.ban", 4), 1);
  EXPECT_EQ(Animation::Load(&a, "data\\move\\bad.ban", 0), 0);  // a figure without bodies
}

TEST(AnimationFile, AMissingMovementGivesTheStillPose) {
  TempProgramFolder folder;
  BodyArray bodies;
  bodies.BodyCount = 2;
  bodies.Bodies = new LimbBody[2];
  bodies.Bodies[1].Position = FixedVec{3, 4, 5};
  bodies.Bodies[1].Orientation = Matrix3{{0, -1, 0, 1, 0, 0, 0, 0, 1}};
  Animation a;
  // No file was written, so the result is 0, yet the animation is filled with one pose made from
  // the bodies.
  EXPECT_EQ(LoadMoveAnimation(&a, "steer", "road", 1, &bodies), 0);
  ASSERT_EQ(a.PoseCount, 1);
  EXPECT_EQ(a.KeyCount, 2);
  EXPECT_EQ(a.Poses[0].Time, 0.0f);
  EXPECT_EQ(a.Poses[0].Keys[1].Translation.y, 4);
  // The orientation's -1 is scaled to fixed point, while the position's 4 is taken over as it is.
  EXPECT_EQ(a.Poses[0].Keys[1].Matrix.m[1], -65536);
  char path[64];
  FormatMovePath(path, sizeof path, "steer", "road", 1);
  EXPECT_STREQ(path, "data\\move\\steer_road_F.ban");
  BodyArray::Free(&bodies);
}

TEST(AnimationFile, APartWithoutASecondAnimationHasFloatsZeroAndOne) {
  for (int flags : {0, (int)AnimatedPart::SecondAnimationBit}) {
    std::string s = "XXXXXX";
    s += '\0';
    s += (char)250;
    Put32(s, (uint32_t)flags);
    Put32(s, 9);
    // The explicit length keeps the zeros that fill the name up to 16 bytes; without it the string
    // would end after "wave".
    s += std::string("wave\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    s += Body(1, 2, 2);
    // The second body and the two floats are in the data only when the flag is set; otherwise the
    // reader has to supply 0 and 1 itself.
    if (flags) {
      s += Body(1, 2, 2);
      PutFloat(s, 0.5f);
      PutFloat(s, 0.75f);
    }
    BinaryFile f;
    int reserved, version;
    f.OpenMemory(s.data(), (int)s.size(), &reserved, &version);
    AnimatedPart part;
    ASSERT_EQ(AnimatedPart::Read(&part, f, 2, version), 1);
    EXPECT_STREQ(part.Name, "wave");
    EXPECT_EQ(part.Main.PoseCount, 1);
    EXPECT_EQ(part.Other.PoseCount, flags ? 1 : 0);
    EXPECT_EQ(part.Floats[0], flags ? 0.5f : 0.0f);
    EXPECT_EQ(part.Floats[1], flags ? 0.75f : 1.0f);
  }
}
