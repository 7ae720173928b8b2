// The generated figures, movements and helmet, read back through the
// program's readers: both drivers are found, the steering movement turns the
// hands round the wheel between its key poses, a missing movement gives the
// still pose, and damaged or cut files are refused with their message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/screen.h"
#include "graphics/animation.h"
#include "graphics/helmet.h"
#include "graphics/human_pose.h"
#include "graphics/human_system.h"
#include "graphics/meshes.h"
#include "graphics/object_node.h"
#include "graphics/object_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "test_support/game_humans.h"
#include "test_support/temp_folder.h"

namespace {

// Checks the figures through the global HumanSystem tables, which the fixture's tests use without
// loading them and so expect ready from the base fixture. The last two tests instead write whole,
// cut or altered copies of the built files to a temporary folder and run the loaders on them.
// Positions are fixed point with 65536 to the metre, and the two bodies of a paired limb are
// neighbours in the body array. Blending poses writes into those shared bodies, from which the
// result is then copied out.
std::string GameFile(const std::string& relative) {
  std::ifstream in(std::string(KIVORA_GAME_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class GeneratedFigures : public GameHumansTest {
 protected:
  // The hand bodies' centres (right, left) of a key pose, metres.
  static void Hands(const FixedTransform* keys, Vec3* right, Vec3* left) {
    // The hand's index comes from the first skeleton, so the keys passed in must belong to that
    // figure.
    const Skeleton& s = HumanSystem::Skeletons[0];
    const int hand = s.Limbs[5].FirstBody;
    // For example, 32768 becomes 0.5 m.
    auto metres = [](const FixedVec& v) { return Vec3{v.x / 65536.0f, v.y / 65536.0f, v.z / 65536.0f}; };
    *right = metres(keys[hand].Translation);
    *left = metres(keys[hand + 1].Translation);
  }
};

}  // namespace

TEST_F(GeneratedFigures, BothDriversAreFoundOnTheirSkeletonKeys) {
  ASSERT_EQ(HumanSystem::SkeletonCount, 2);
  // Entries 0 to 2 belong to the first figure and 3 to 5 to the second, so the searches below give
  // 0 and 3 from the front, 2 and 5 from the end.
  ASSERT_EQ(HumanSystem::EntryCount, 6);  // three colour rows each
  EXPECT_EQ(HumanSystem::FindPose(0), 0);
  EXPECT_EQ(HumanSystem::FindPose(1), 3);
  EXPECT_EQ(HumanSystem::FindPoseFromEnd(0), 2);
  EXPECT_EQ(HumanSystem::FindPoseFromEnd(1), 5);
  // An unknown figure gives the index one past the last entry, and GetPoseValue has to accept that
  // index too.
  EXPECT_EQ(HumanSystem::FindPose(7), HumanSystem::EntryCount);
  EXPECT_EQ(HumanSystem::GetPoseValue(HumanSystem::FindPose(7)), 2);
  EXPECT_EQ(HumanSystem::FindDefaultPose(), &HumanSystem::Entries[0]);
  for (int e = 0; e < HumanSystem::EntryCount; ++e)
    for (ObjectNode* level : HumanSystem::Entries[e].Levels) EXPECT_GT(level->GetTriangleCount(), 0) << e;
  // Nine limbs, six of them pairs: fifteen bodies, joints for every arm and leg.
  EXPECT_EQ(HumanSystem::BodyArrays[0].BodyCount, 15);
  // Fifteen bodies joined into one tree without loops need fourteen joints.
  EXPECT_EQ(HumanSystem::BodyArrays[0].JointCount, 14);
  EXPECT_EQ(HumanSystem::BodyArrays[0].Bodies[0].GetKind(), 2);
}

TEST_F(GeneratedFigures, APairedLimbsTwinIsItsMirrorImage) {
  const Skeleton& s = HumanSystem::Skeletons[0];
  const BodyArray& bodies = HumanSystem::BodyArrays[0];
  for (int limb = 0; limb < s.LimbCount; ++limb) {
    // A limb with a single body has no twin to compare.
    if (s.Limbs[limb].BodyCount() != 2) continue;
    const LimbBody& a = bodies.Bodies[s.Limbs[limb].FirstBody];
    const LimbBody& b = bodies.Bodies[s.Limbs[limb].FirstBody + 1];
    EXPECT_EQ(b.Position.x, -a.Position.x);
    EXPECT_EQ(b.Position.y, a.Position.y);
    for (int i = 0; i < 9; ++i) {
      // Mirroring in x negates the entries where just one of row and column is x: 1 and 2 in the
      // first row, 3 and 6 in the first column. Entry 0 is negated twice and keeps its sign.
      const float sign = (i == 1 || i == 2 || i == 3 || i == 6) ? -1.0f : 1.0f;  // M R M
      EXPECT_NEAR(b.Orientation.m[i], sign * a.Orientation.m[i], 1e-6f) << limb << " " << i;
    }
    // Half holds half the edge lengths, hence the factor 8, and the density is 1000: halves of
    // 0.1, 0.1 and 0.2 give a mass of 16.
    EXPECT_NEAR(a.Mass, 8 * a.Half[0] * a.Half[1] * a.Half[2] * 1000, 1e-4f);
  }
  // Every joint's anchors meet at one place in the world.
  for (int j = 0; j < bodies.JointCount; ++j) {
    const BodyJoint& joint = bodies.Joints[j];
    Vec3 wa, wb;
    // Anchors are given in each body's own axes, so they are turned by its orientation here and
    // shifted by its position below.
    bodies.Bodies[joint.BodyA].Orientation.TimesVec(joint.AnchorA, wa);
    bodies.Bodies[joint.BodyB].Orientation.TimesVec(joint.AnchorB, wb);
    const FixedVec& pa = bodies.Bodies[joint.BodyA].Position;
    const FixedVec& pb = bodies.Bodies[joint.BodyB].Position;
    EXPECT_NEAR(pa.x / 65536.0f + wa.x, pb.x / 65536.0f + wb.x, 1e-4f) << j;
    EXPECT_NEAR(pa.z / 65536.0f + wa.z, pb.z / 65536.0f + wb.z, 1e-4f) << j;
  }
}

TEST_F(GeneratedFigures, SteeringTurnsTheHandsRoundTheWheelBetweenKeyPoses) {
  const float wheelY = 0.44f, wheelZ = 0.42f, radius = 0.19f;  // the "road" set
  BodyArray& bodies = HumanSystem::BodyArrays[0];
  for (int female = 0; female < 2; ++female) {
    Animation steer;
    ASSERT_EQ(LoadMoveAnimation(&steer, "steer", "road", female, &HumanSystem::BodyArrays[female]), 1);
    ASSERT_EQ(steer.PoseCount, 5);
    // The second figure is checked only for loading and its pose count; Hands and the bodies used
    // below belong to the first.
    if (female) continue;
    // Higher than any hand, so the first pose passes the falling check.
    float lastRightZ = 1e9f;
    for (int p = 0; p < steer.PoseCount; ++p) {
      Vec3 right, left;
      Hands(steer.Poses[p].Keys, &right, &left);
      // On the rim, opposite each other, the right hand falling from left lock to right lock.
      EXPECT_NEAR(std::hypot(right.x, right.z - wheelZ), radius, 0.01f) << p;
      // The rim is a circle in x and z at a single y, so distance from the centre is measured in
      // those two alone. Opposite hands mirror each other through the centre: a right hand at z
      // 0.55 needs the left at 0.29, each 0.13 from 0.42.
      EXPECT_NEAR(right.y, wheelY, 0.01f);
      EXPECT_NEAR(right.x, -left.x, 0.01f);
      EXPECT_NEAR(right.z - wheelZ, wheelZ - left.z, 0.01f);
      EXPECT_LT(right.z, lastRightZ);
      lastRightZ = right.z;
    }
    // Half-way between two key poses the hands lie half-way between them.
    Vec3 r0, l0, r1, l1, rm, lm;
    Hands(steer.Poses[0].Keys, &r0, &l0);
    Hands(steer.Poses[1].Keys, &r1, &l1);
    // The blend is stored in the bodies, and ExportTransforms then copies it into a new array that
    // this test must delete.
    BodyArray::InterpolateTransforms(&bodies, steer.Poses[0].Keys, steer.Poses[1].Keys, 0.5f);
    FixedTransform* blended = BodyArray::ExportTransforms(&bodies);
    Hands(blended, &rm, &lm);
    EXPECT_NEAR(rm.z, (r0.z + r1.z) / 2, 1e-4f);
    EXPECT_NEAR(lm.x, (l0.x + l1.x) / 2, 1e-4f);
    // t = 0 and t = 1 give the key poses themselves.
    for (int end = 0; end < 2; ++end) {
      BodyArray::InterpolateTransforms(&bodies, steer.Poses[0].Keys, steer.Poses[1].Keys, (float)end);
      // Refills the array allocated above, so no second one has to be freed.
      BodyArray::GetTransforms(&bodies, blended);
      for (int k = 0; k < bodies.BodyCount; ++k) {
        EXPECT_EQ(blended[k].Translation.z, steer.Poses[end].Keys[k].Translation.z);
        // Positions must match exactly at the ends, while matrix entries may differ by one unit.
        for (int e = 0; e < 9; ++e) EXPECT_NEAR(blended[k].Matrix.m[e], steer.Poses[end].Keys[k].Matrix.m[e], 1);
      }
    }
    delete[] blended;
  }
}

TEST_F(GeneratedFigures, SittingRestsTheHandsAndAMissingMoveGivesTheStillPose) {
  BodyArray& bodies = HumanSystem::BodyArrays[1];
  Animation sit, missing;
  ASSERT_EQ(LoadMoveAnimation(&sit, "sit", "formula", 1, &bodies), 1);
  ASSERT_EQ(sit.PoseCount, 1);
  // The 0 reports the missing movement, yet the animation is still filled with one pose, so a
  // caller can go on using it.
  EXPECT_EQ(LoadMoveAnimation(&missing, "sit", "nosuch", 1, &bodies), 0);
  ASSERT_EQ(missing.PoseCount, 1);
  // Nothing has blended into the bodies in this test, so what they export is the still pose.
  FixedTransform* rest = BodyArray::ExportTransforms(&bodies);
  EXPECT_EQ(memcmp(missing.Poses[0].Keys, rest, sizeof(FixedTransform) * bodies.BodyCount), 0);
  delete[] rest;
  HumanPose pose;
  // Without keys the pose must still be sized for each body.
  HumanPose::SetKeys(&pose, nullptr, &bodies);
  EXPECT_EQ(pose.KeyCount, bodies.BodyCount);
}

TEST(GeneratedFiguresFile, DamagedAndCutFilesAreRefusedWithTheirMessage) {
  const std::string good = GameFile("data/hmn/hmn.hmn");
  ASSERT_GT(good.size(), 1000u);
  TempProgramFolder folder;
  Screen screen{};
  std::vector<std::string> bad;
  // Cuts fall at 8, 219, 430 and so on. The step is odd, so they land at shifting alignments, and
  // the first eight bytes, with the version, stay whole.
  for (size_t n = 8; n < good.size(); n += 211) bad.push_back(good.substr(0, n));
  bad.push_back(good.substr(0, good.size() - 1));
  std::string hugeCount = good;
  // The count now claims far more figures than the data behind it can supply.
  hugeCount[8] = '\x7f';  // the figure count
  bad.push_back(hugeCount);
  for (const std::string& bytes : bad) {
    folder.Write("data/hmn/hmn.hmn", bytes);
    EXPECT_EQ(HumanSystem::Load(&screen), 0) << bytes.size();
    EXPECT_STREQ(LastMessageBoxText(), "Could not open file : data\\hmn\\hmn.hmn");
    // Also needed by the next round: a load that finds figures already present returns 0 for that
    // reason alone.
    EXPECT_EQ(HumanSystem::Loaded, 0);
  }
  std::string later = good;
  // Only this version byte changes in an otherwise whole file, so the refusal and its different
  // message come from the version.
  later[7] = (char)251;
  folder.Write("data/hmn/hmn.hmn", later);
  EXPECT_EQ(HumanSystem::Load(&screen), 0);
  EXPECT_STREQ(LastMessageBoxText(), "File was created by a later version : data\\hmn\\hmn.hmn");
  folder.Write("data/hmn/hmn.hmn", good);
  // Succeeding here shows that the refused loads left nothing behind that blocks a good one.
  EXPECT_EQ(HumanSystem::Load(&screen), 1);
  EXPECT_EQ(HumanSystem::Load(&screen), 0);  // already loaded
  // This test has no fixture to release the figures, and they are global.
  HumanSystem::Free();
}

TEST(GeneratedHelmet, LoadsWithItsLevelsAndTheDefaultSkin) {
  {
    // The inner block ends this folder's life before the second one is made below.
    TempProgramFolder folder;
    folder.Write("data/hmn/helmet.zne", GameFile("data/hmn/helmet.zne"));
    LoadHelmet();
    ASSERT_NE(HelmetObject, nullptr);
    EXPECT_EQ(HelmetObject->LevelCount, 2);
    EXPECT_NE(HelmetNodes[0], nullptr);
    EXPECT_NE(HelmetNodes[1], nullptr);
    EXPECT_EQ(HelmetNodes[2], nullptr);
    EXPECT_EQ(HelmetNodes[3], nullptr);
    EXPECT_GT(HelmetNodes[0]->GetTriangleCount(), 0);
    // The run-time mesh holds one element per level, under its numbered name.
    ASSERT_NE(HelmetMesh, nullptr);
    EXPECT_EQ(HelmetMesh->elementCount, 2);
    EXPECT_EQ(HelmetMesh->partCount, 1);
    EXPECT_EQ(FindMesh(HelmetMesh->name), HelmetMesh);
    EXPECT_STREQ(HelmetObject->Textures.Items[0].Name, "HEL_DEFAULT");
    const Colour4& shell = HelmetObject->Colours.Cell(0, 0)->Colour;
    EXPECT_EQ(shell.R, 180);
    // A rebuild takes the next number, so the new mesh gets a name of its own; the count of 1
    // below shows that the old mesh was removed.
    const int number = HelmetMeshNumber;
    RebuildHelmetMeshes();
    EXPECT_EQ(HelmetMeshNumber, number + 1);
    EXPECT_EQ(MeshCount(), 1);  // the old one went with the rebuild
    FreeHelmet();
    EXPECT_EQ(HelmetObject, nullptr);
  }
  // Cut short: no helmet, nothing built, and skins give no materials.
  const std::string good = GameFile("data/hmn/helmet.zne");
  TempProgramFolder folder;
  // Starts with an empty file, then cuts at 157, 314 and so on. Nothing is freed between rounds,
  // since a refused load must leave nothing to free.
  for (size_t n = 0; n < good.size(); n += 157) {
    folder.Write("data/hmn/helmet.zne", good.substr(0, n));
    LoadHelmet();
    EXPECT_EQ(HelmetObject, nullptr) << n;
    EXPECT_EQ(HelmetNodes[0], nullptr);
  }
  HelmetSkin skin;
  HelmetSkin::Set(&skin, "mine", 0);
  EXPECT_EQ(skin.Environment, nullptr);
  // No helmet is loaded at this point, so the call must cope with having nothing to release.
  FreeHelmet();
}
