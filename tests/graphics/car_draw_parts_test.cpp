// The movable parts of a drawn car's model (steering wheel, wings, mirror),
// its lamps and its transparent body in the later pass, on the recording
// backend.
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>

#include "frame/card_config.h"
#include "graphics/car_draw_fixture.h"
#include "graphics/meshes.h"
#include "graphics/model_mesh.h"

namespace {

enum { Orvant = 18 };

class CarPartsTest : public CarSceneTest {
 protected:
  CarPartsTest() : CarSceneTest(false, Orvant) {}
  void SetUp() override {
    CarSceneTest::SetUp();
    const float z = FixedToFloatValue(car_->Position.z);
    LookAt(Vec3{3, 4, z + 1}, Vec3{0, 0, z}, 2.0f);
  }
  // The level-0 part of this object type.
  ObjectNode* Part(int type) {
    ModelMesh* root = car_->LodMesh[0];
    for (int i = 0; root && i < root->ChildCount; ++i)
      if (root->Children[i]->Type == type) return root->Children[i];
    return nullptr;
  }
  // Camera-space metres of a 16.16 camera-space vector.
  static Vec3 Metres(const FixedVec& v) {
    return Vec3{FixedToFloatValue(v.x), FixedToFloatValue(v.y), FixedToFloatValue(v.z)};
  }
  // The camera-space image of a car-axes offset (metres).
  Vec3 InView(const Vec3& v) {
    Matrix3 m;
    m.SetFromFixed(car_->ViewTransform.Matrix);
    Vec3 out;
    m.TimesVec(v, out);
    return out;
  }
  static Matrix3 FloatOf(const FixedMatrix& f) {
    Matrix3 m;
    m.SetFromFixed(f);
    return m;
  }
};

TEST_F(CarPartsTest, TheSteeringWheelTurnsAboutItsColumnByItsTurnAtFullLock) {
  ObjectNode* wheel = Part(2);
  ASSERT_NE(wheel, nullptr);
  ASSERT_NE(car_->Setup, nullptr);
  const float lock = car_->Setup->Lock * Pi / 180;
  car_->SteeringTurn = Pi / 2;  // a quarter turn at full lock
  car_->SteerAngle = 0;
  Draw(3);
  const Matrix3 straight = FloatOf(wheel->Local.Matrix);
  EXPECT_NEAR(FixedToFloatValue(wheel->Local.Translation.x), car_->SeatPosition.x, 1e-4f);
  car_->SteerAngle = lock;
  Draw(3);
  const Matrix3 turned = FloatOf(wheel->Local.Matrix);
  // straight^T x turned is the turn about the wheel's own z axis.
  Matrix3 t, relative;
  t.SetInverseOf(straight);
  t.Multiply(turned, relative);
  EXPECT_NEAR(relative.m[0], 0, 1e-3f);
  EXPECT_NEAR(relative.m[3], 1, 1e-3f);
  EXPECT_NEAR(relative.m[8], 1, 1e-3f);
  // The column leans back by the first column angle.
  const float q = car_->ColumnAngles[0];
  const Vec3 axis{straight.m[2], straight.m[5], straight.m[8]};
  EXPECT_NEAR(axis.z, std::cos(q), 1e-3f);
  // Left-hand drive puts the wheel on the other side.
  car_->LeftHandDrive = 1;
  Draw(3);
  EXPECT_NEAR(FixedToFloatValue(wheel->Local.Translation.x), -car_->SeatPosition.x, 1e-4f);
}

TEST_F(CarPartsTest, TheRearWingRidesOnTheAxlesCompressionAndOnlyWhenTheSetupHasIt) {
  ObjectNode* wing = Part(6);
  ASSERT_NE(wing, nullptr);
  const FixedTransform local = wing->Local;
  car_->Setup->RearWing = 10;
  car_->DefFlags |= DefWingDisplay;
  Axle& rear = car_->Axles[0];
  ASSERT_TRUE(rear.HasPair && rear.LeftWheel && rear.RightWheel);
  rear.LeftWheel->Compression = rear.RightWheel->Compression = 0;
  Draw(3);
  const Vec3 low = Metres(wing->World.Translation);
  rear.LeftWheel->Compression = 0.06f;
  rear.RightWheel->Compression = 0.10f;
  Draw(3);
  const Vec3 high = Metres(wing->World.Translation);
  const Vec3 lift = InView(Vec3{0, 0, 0.08f});  // the mean compression, up the car
  EXPECT_NEAR(high.x - low.x, lift.x, 1e-3f);
  EXPECT_NEAR(high.y - low.y, lift.y, 1e-3f);
  EXPECT_NEAR(high.z - low.z, lift.z, 1e-3f);
  EXPECT_EQ(memcmp(&wing->Local, &local, sizeof local), 0) << "the wing is put back after drawing";
  // Without the wing in the setup it is not drawn: its world transform stays as it was.
  car_->Setup->RearWing = 0;
  wing->World.Translation = FixedVec{1, 2, 3};
  Draw(3);
  EXPECT_EQ(wing->World.Translation.x, 1);
  EXPECT_EQ(wing->World.Translation.z, 3);
}

TEST_F(CarPartsTest, TheMirrorMovesByTheViewsMirrorOffsets) {
  ObjectNode* mirror = Part(10);
  ASSERT_NE(mirror, nullptr);
  CarDraw.CockpitMirror[0] = 0.1f;
  CarDraw.CockpitMirror[1] = 0.05f;
  CarDraw.CustomMirror[0] = -0.2f;
  CarDraw.CustomMirror[1] = 0.03f;
  Draw(3);
  const Vec3 plain = Metres(mirror->World.Translation);
  struct Case {
    int mode, leftHand;
    Vec3 shift;  // car axes
  };
  const Case cases[] = {{2, 0, {0.1f, 0, -0.05f}}, {2, 1, {-0.1f, 0, -0.05f}}, {4, 0, {-0.2f, 0, 0.03f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " left " << c.leftHand);
    car_->LeftHandDrive = c.leftHand;
    const FixedTransform local = mirror->Local;
    Draw(c.mode);
    const Vec3 moved = Metres(mirror->World.Translation), expected = InView(c.shift);
    EXPECT_NEAR(moved.x - plain.x, expected.x, 1e-3f);
    EXPECT_NEAR(moved.y - plain.y, expected.y, 1e-3f);
    EXPECT_NEAR(moved.z - plain.z, expected.z, 1e-3f);
    EXPECT_EQ(memcmp(&mirror->Local, &local, sizeof local), 0);
  }
}

class CarBodyTest : public CarSceneTest {
 protected:
  void SetUp() override {
    CarSceneTest::SetUp();
    const float z = FixedToFloatValue(car_->Position.z);
    LookAt(Vec3{3, 4, z + 1}, Vec3{0, 0, z}, 2.0f);
    ASSERT_NE(car_->SolidMesh, nullptr);
  }
};

TEST_F(CarBodyTest, ALampSwitchedOnAddsItsDraws) {
  const int dark = Draw(3);
  ASSERT_GT(dark, 0);
  ASSERT_NE(car_->LampGroups[0].PartMesh, nullptr);
  car_->LampGroups[0].LampState = 1;
  const int lit = Draw(3);
  EXPECT_GT(lit, dark) << "the lamp and its lit look";
  car_->LampGroups[0].LampState = 0;
  // The model path (the card switch) draws the same body without the lamps' meshes.
  CardConfig::SceneDrawFlag = 2;
  EXPECT_GT(Draw(3), 0);
  EXPECT_EQ(car_->BodyElement, -1) << "nothing left for the later pass";
  CardConfig::SceneDrawFlag = 0;
}

}  // namespace

// The built-in cars have no transparent parts: the head lamps made blended
// for the test give this car its glass.
TEST_F(CarBodyTest, TheGlassWaitsForTheLaterPass) {
  EObject* model = car_->Model;
  ModelTexture* lamp = LampTexture(model, "l_head");
  ASSERT_TRUE(lamp);
  strcpy(lamp->Name, "l_headALPHA");
  car_->SetModel(model);
  ASSERT_NE(car_->AlphaMesh, nullptr);
  ASSERT_GT(Draw(3), 0);
  EXPECT_EQ(car_->BodyElement, 0) << "the level's transparent element waits";
  log_.clear();
  car_->DrawCarBody(1);
  EXPECT_GT(log_.size(), 0u);
  EXPECT_EQ(car_->BodyElement, -1);
}
