// The setup record: limits, comparison and setup files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "frame/binary_file.h"
#include "physics/car_setup.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"

namespace {

// The values lie inside the limits, so Clamp leaves them alone and a test can spoil one field at a
// time. The gears fall by 3000 a step, from 30000 to 12000.
CarSetup Sample() {
  CarSetup s{};
  s.MaxBrakeTorque = 1200.0f;
  s.RearWing = 4, s.FrontWing = 2, s.Lock = 30, s.ParallelSteer = 40, s.BrakeBalance = 62;
  s.CentreViscous = 5, s.TorqueSplit = 40;
  for (int i = 0; i < 7; ++i) s.Gears[i] = (uint16_t)(30000 - 3000 * i);
  s.FinalDrive = 25000, s.Option = 1, s.TractionSlip = 50, s.TractionSpeed = 10, s.Passengers = 0x41;
  for (AxleSetup& a : s.Axles) {
    a.RideHeight = 0.22f, a.Stiffness = 40000, a.BumpDamping = 3000, a.ReboundDamping = 5000, a.AntiRoll = 9000;
    a.Toe = 10, a.Caster = 60, a.TyreType = 5, a.CamberLeft = 40, a.CamberRight = 41;
    a.Differential = 3, a.Viscous = 4, a.PowerLock = 40, a.CoastLock = 20;
    a.PressureLeft = 210, a.PressureRight = 220;
  }
  return s;
}

// Bad floats, whether NaN, infinite or negative, become 0. Lock, BrakeBalance, Viscous and
// PowerLock go to the nearest end of their range, but an Option out of range, such as 17, falls
// back to 0.
TEST(CarSetup, ClampKeepsEveryFieldInItsRange) {
  CarSetup s = Sample();
  s.Axles[0].RideHeight = NAN;
  s.Axles[1].Stiffness = -5.0f;
  s.Axles[1].AntiRoll = INFINITY;
  s.MaxBrakeTorque = -1.0f;
  s.Lock = 5;
  s.BrakeBalance = 99;
  s.Gears[2] = 65535;
  s.FinalDrive = 65535;
  s.Option = 17;
  s.Axles[0].Viscous = 0;
  s.Axles[1].PowerLock = 2;
  s.Zero10 = 7;
  CarSetup::Clamp(&s);
  EXPECT_EQ(s.Axles[0].RideHeight, 0.0f);
  EXPECT_EQ(s.Axles[1].Stiffness, 0.0f);
  EXPECT_EQ(s.Axles[1].AntiRoll, 0.0f);
  EXPECT_EQ(s.MaxBrakeTorque, 0.0f);
  EXPECT_EQ(s.Lock, 9);
  EXPECT_EQ(s.BrakeBalance, 95);
  // The top word 65535 is not allowed, so the largest ratio stays just under 7.5.
  EXPECT_EQ(s.Gears[2], 65534);
  EXPECT_NEAR(SetupRatio(s.Gears[2]), 7.49989f, 1e-4f);
  EXPECT_EQ(s.FinalDrive, 65534);
  EXPECT_EQ(s.Option, 0);
  EXPECT_EQ(s.Axles[0].Viscous, 1);
  EXPECT_EQ(s.Axles[1].PowerLock, 10);
  EXPECT_EQ(s.Zero10, 0);
  s.Lock = 50;
  CarSetup::Clamp(&s);
  EXPECT_EQ(s.Lock, 45);
}

TEST(CarSetup, SymmetricSetupsCopyTheLeftSide) {
  CarSetup s = Sample();
  s.Flags = CarSetup::SymmetricBit;
  s.Axles[0].CamberLeft = 30, s.Axles[0].CamberRight = 60;
  s.Axles[0].PressureLeft = 150, s.Axles[0].PressureRight = 180;
  CarSetup::Clamp(&s);
  EXPECT_EQ(s.Axles[0].CamberRight, 30);
  EXPECT_EQ(s.Axles[0].PressureRight, 150);
  CarSetup copy = s;
  EXPECT_EQ(CarSetup::Equals(&s, &copy), 1);
  copy.Axles[1].Zero31 = 1;
  EXPECT_EQ(CarSetup::Equals(&s, &copy), 0);
}

TEST(CarSetupFile, RoundTripKeepsTheRecordButTheSpareFloat) {
  TempProgramFolder folder;
  folder.Write("data/settings/folder", "");
  CarSetup s = Sample();
  s.Axles[0].Spare = 3.0f;
  ASSERT_TRUE(CarSetup::SaveToFile(&s, "data\\settings\\PD GTI_mine.set"));
  // The 8 bytes are the header and the 124 the setup itself.
  EXPECT_EQ(folder.Read("data/settings/PD GTI_mine.set").size(), 8u + 124u);
  CarSetup back{};
  ASSERT_TRUE(CarSetup::LoadFromFile(&back, "data\\settings\\PD GTI_mine.set"));
  // Spare is not carried through the file: 3 goes in and 0 comes back, so the original is brought
  // to 0 before the comparison.
  s.Axles[0].Spare = 0.0f;
  EXPECT_TRUE(CarSetup::Equals(&s, &back));
}

TEST(CarSetupFile, RefusedFilesKeepTheOldSetup) {
  TempProgramFolder folder;
  folder.Write("data/settings/folder", "");
  CarSetup good = Sample();
  ASSERT_TRUE(CarSetup::SaveToFile(&good, "data\\settings\\x_a.set"));
  // A valid file is the base for the rows: byte 7 is the version and byte 8 the format level. Each
  // row changes or cuts one thing, so its refusal has a single cause.
  const std::string image = folder.Read("data/settings/x_a.set");
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {"later version", image.substr(0, 7) + std::string(1, (char)251) + image.substr(8), nullptr},
      {"version 247", image.substr(0, 7) + std::string(1, (char)247) + image.substr(8), "Could not open file :"},
      {"cut short", image.substr(0, 60), "Could not open file :"},
      {"format level 3", image.substr(0, 8) + std::string(1, (char)3) + image.substr(9), "Could not open file :"},
      {"wrong magic", "ZNSETX" + image.substr(6), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    folder.Write("data/settings/x_b.set", c.Bytes);
    CarSetup current = Sample();
    // The files are made from Sample with Lock 30, so a load that was partly applied could turn 21
    // into 30 and be noticed.
    current.Lock = 21;
    const CarSetup before = current;
    EXPECT_FALSE(CarSetup::LoadFromFile(&current, "data\\settings\\x_b.set"));
    EXPECT_TRUE(CarSetup::Equals(&current, &before));
    if (c.Message) {
      // rfind with position 0 tests only how the text begins, since more may follow the colon. A
      // row with a null message leaves the text unchecked.
      EXPECT_EQ(std::string(LastMessageText()).rfind(c.Message, 0), 0u) << LastMessageText();
    }
  }
}

TEST(CarSetupFile, OlderBodiesAreConverted) {
  // Version 249, format level 0: floats for the steering, toe, camber,
  // viscous coupling and pressure, words for the brake balance and wings.
  std::string b = "ZNSETT";
  b += '\0';
  b += (char)249;
  // Floats go in as they lie in memory, words low byte first; the order of the calls below is the
  // layout of the old body.
  auto f32 = [&](float v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](int v) { b += (char)(v & 255), b += (char)(v >> 8); };
  auto u8 = [&](int v) { b += (char)v; };
  f32(1500.0f);
  // These old words hold 655 for each unit: 655 * 60 = 39300 is read as balance 60, and 5 and 3
  // are the rear and front wings.
  f32(0.0f), u16(655 * 60), u16(0), u16(655 * 5), u16(655 * 3);
  // 0.5236 rad is 30 degrees of lock, 0.45 becomes 45, and half of 65535 becomes a torque split of
  // 50.
  f32(0.5236f), f32(0.45f), f32(7.0f), u16(65535 / 2);
  u16(20000);
  for (int i = 0; i < 6; ++i) u16(30000 - i * 1000);
  u8(0), u8(2), u8(50), u8(10);
  for (int axle = 0; axle < 2; ++axle) {
    f32(0.2f), f32(30000), f32(2000), f32(4000), f32(8000), f32(0);
    f32(0.0f);           // toe 0 rad: byte 9
    f32(-0.0174533f);    // camber -1 degree: byte 35
    f32(6.0f);           // viscous coupling
    u8(axle ? 4 : 5);    // tyre type
    // 200000 Pa becomes 200 in the record. The old body has one pressure and one camber for an
    // axle, and they serve both sides.
    f32(200000.0f);      // pressure in Pa
  }
  TempProgramFolder folder;
  folder.Write("data/settings/old.set", b);
  CarSetup s{};
  ASSERT_TRUE(CarSetup::LoadFromFile(&s, "data\\settings\\old.set"));
  EXPECT_EQ(s.BrakeBalance, 60);
  EXPECT_EQ(s.RearWing, 5);
  EXPECT_EQ(s.FrontWing, 3);
  EXPECT_EQ(s.Lock, 30);
  EXPECT_EQ(s.ParallelSteer, 45);
  EXPECT_EQ(s.CentreDiff, 1);
  EXPECT_EQ(s.CentreViscous, 7);
  EXPECT_EQ(s.TorqueSplit, 50);
  EXPECT_EQ(s.Axles[0].Toe, 9);
  EXPECT_EQ(s.Axles[0].CamberLeft, 35);
  EXPECT_EQ(s.Axles[1].CamberRight, 35);
  EXPECT_EQ(s.Axles[0].Differential, 2);
  EXPECT_EQ(s.Axles[0].Viscous, 6);
  EXPECT_EQ(s.Axles[0].PowerLock, 25);
  EXPECT_EQ(s.Axles[0].TyreType, 5);
  EXPECT_EQ(s.Axles[1].TyreType, 4);
  EXPECT_EQ(s.Axles[1].PressureRight, 200);
}

}  // namespace
