// The player's chosen setup, colours and engine file, and the driver figures
// and hand-over of a car.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "car_fixture.h"
#include "graphics/animation.h"
#include "graphics/body_array.h"
#include "graphics/human_pose.h"
#include "graphics/human_system.h"
#include "physics/car_driver.h"
#include "physics/car_player_choice.h"
#include "platform/paths.h"
#include "frame/config_keys.h"
#include "screens/player_profile.h"
#include "test_support/game_humans.h"
#include "test_support/temp_folder.h"

namespace {

using Config::ColoursIndex;
using Config::ColoursName;
using Config::SetupIndex;
using Config::SetupName;

// Puts a choice into the Config globals that the loaders read. A state of -1 says the name is that
// of a saved file, 0 or more picks a built-in one. The globals outlive a test, so each call sets
// all five.
void Choose(const char* car, int setupState, const char* setup, int colourState, const char* colours) {
  snprintf(Config::SelectedCar, sizeof Config::SelectedCar, "%s", car);
  snprintf(SetupName, sizeof SetupName, "%s", setup);
  snprintf(ColoursName, sizeof ColoursName, "%s", colours);
  SetupIndex = setupState;
  ColoursIndex = colourState;
}

// Looks at raw bytes, so padding and whatever follows a string's terminator must be zero too; an
// empty range counts as zero.
int AllZero(const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return 0;
  return 1;
}

// The setup is returned by value because the car it comes from is destroyed on return. A failed
// load gives a zeroed setup instead of a null access.
CarSetup BuiltInSetup() {
  auto car = LoadCar(0);
  return car ? car->BuiltInSetups[0].Setup : CarSetup{};
}

TEST(PlayerCarSetup, ReadsTheChosenFile) {
  TempProgramFolder folder;
  folder.Write("data/settings/folder", "");
  const CarSetup saved = BuiltInSetup();
  ASSERT_TRUE(CarSetup::SaveToFile(&saved, "data\\settings\\PD GTI_race.set"));
  Choose("PD GTI", -1, "race", 0, "");
  CarSetup out;
  // The 0x55 fill makes any byte the loader leaves unwritten show up in the comparison.
  memset(&out, 0x55, sizeof out);
  EXPECT_EQ(LoadPlayerCarSetup(&out), 0);
  EXPECT_TRUE(CarSetup::Equals(&out, &saved));
  EXPECT_EQ(SetupIndex, -1);
  EXPECT_STREQ(SetupName, "race");
}

// No named file, no car, a missing or a damaged file.
TEST(PlayerCarSetup, WithoutAReadableFileTheRecordIsZeroed) {
  TempProgramFolder folder;
  // The literal has zero bytes inside, so the string below is built with an explicit length, and
  // the minus 1 drops the terminator. That leaves 12 bytes: an 8-byte header with version 250 and
  // the first 4 bytes of a body that takes 124 in a full file.
  static const char kCut[] = "ZNSETT\0\xfa\x02\0\0\0";
  folder.Write("data/settings/PD GTI_cut.set", std::string(kCut, sizeof kCut - 1));
  struct Case {
    const char* car;
    int state;
    const char* setup;
    int result, stateAfter;
  } cases[] = {
      {"PD GTI", 2, "race", 0, 2},   // a built-in setup is chosen
      {"", -1, "race", 0, 0},        // no car
      {"PD GTI", -1, "none", 1, 0},  // no such file
      {"PD GTI", -1, "cut", 1, 0},   // cut short
  };
  // Result 1 is kept for a file that was tried and failed; having nothing to load gives 0. A state
  // of -1 falls back to 0 when no file was read, while the built-in choice 2 stays, and the name
  // is cleared in all four rows.
  for (const Case& c : cases) {
    Choose(c.car, c.state, c.setup, 0, "");
    CarSetup out;
    memset(&out, 0x55, sizeof out);
    EXPECT_EQ(LoadPlayerCarSetup(&out), c.result) << c.setup << " " << c.state;
    EXPECT_EQ(SetupIndex, c.stateAfter) << c.setup;
    EXPECT_STREQ(SetupName, "") << c.setup;
    EXPECT_TRUE(AllZero(&out, sizeof out)) << c.setup;
  }
}

TEST(PlayerCarColours, ReadsTheChosenFileOrZeroesTheScheme) {
  TempProgramFolder folder;
  folder.Write("data/settings/folder", "");
  ColourConfig scheme;
  snprintf(scheme.Name, sizeof scheme.Name, "BLUE");
  // The comma keeps both calls inside the loop. The first value runs from 20 to 23, so colours
  // stored in the wrong order would fail the comparison.
  for (int i = 0; i < 4; ++i) SetColour4(&scheme.First[i], 20 + i, 40, 150), SetColour4(&scheme.Second[i], 90, 90, 90);
  ASSERT_TRUE(scheme.Save("data\\settings\\VN GT_blue.col"));

  Choose("VN GT", 0, "", -1, "blue");
  uint8_t out[48];
  memset(out, 0x55, sizeof out);
  EXPECT_EQ(LoadPlayerCarColours(out), 0);
  EXPECT_EQ(memcmp(out, &scheme, sizeof out), 0);
  EXPECT_EQ(ColoursIndex, -1);

  Choose("VN GT", -1, "", -1, "gone");
  memset(out, 0x55, sizeof out);
  EXPECT_EQ(LoadPlayerCarColours(out), 1);
  EXPECT_TRUE(AllZero(out, sizeof out));
  EXPECT_EQ(ColoursIndex, 0);
  EXPECT_STREQ(ColoursName, "");
}

TEST(PlayerEngineFile, AChosenFileIsUsedAndAMissingOneForgotten) {
  TempProgramFolder folder;
  folder.Write("data/engine/folder", "");
  PlayerCarRecord* record = PlayerProfile::GetCarRecordByName("pda");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(PlayerProfile::GetCarRecordByName("XYZ"), nullptr);
  {
    auto car = LoadCar(0);
    ASSERT_NE(car, nullptr);
    car->CarEngine.Sound.Values[0] = 1234.0f;
    ASSERT_TRUE(car->CarEngine.SaveFile("data\\engine\\loud.eng", nullptr));
  }
  // Only the bare name is stored; the load adds the engine folder and the .eng ending. The record
  // must be changed before LoadCar, which looks at it while loading the definition.
  snprintf(record->EngineName, sizeof record->EngineName, "loud");
  auto chosen = LoadCar(0);
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen->CarEngine.Sound.Name, "loud");
  EXPECT_EQ(chosen->CarEngine.Sound.Values[0], 1234.0f);
  EXPECT_STREQ(record->EngineName, "loud");

  // A file that does not load, or a name that leaves the engine folder.
  for (const char* name : {"quiet", "..\\engine\\loud"}) {
    // The second name would lead back to the existing loud.eng, so its refusal comes from the name
    // itself and not from a missing file.
    snprintf(record->EngineName, sizeof record->EngineName, "%s", name);
    auto car = LoadCar(0);
    ASSERT_NE(car, nullptr);
    EXPECT_STRNE(car->CarEngine.Sound.Name, name);
    EXPECT_TRUE(AllZero(record->EngineName, sizeof record->EngineName)) << name;
  }
}

class DriverFigures : public GameHumansTest {
 protected:
  // A failed assertion can leave a test while the animations are switched off, so the switch is
  // turned on again here for the tests that follow.
  void TearDown() override {
    DriverAnimationsOn = 1;
    GameHumansTest::TearDown();
  }
};

// The driver takes the first frame of the steering movement of the car's set.
TEST_F(DriverFigures, TheDriverSteersWithTheMovementOfTheCarsSet) {
  for (int index = 0; index < CAR_COUNT; ++index) {
    auto car = LoadCar(index);
    ASSERT_NE(car, nullptr);
    car->LoadDriverAnimations();
    ASSERT_NE(car->SteerAnimation, nullptr) << index;
    ASSERT_NE(car->DriverPose, nullptr);
    const FigureEntry* entry = &HumanSystem::Entries[0];
    EXPECT_EQ(car->DriverPose->Entry, entry);
    Animation expected;
    BodyArray* bodies = &HumanSystem::BodyArrays[entry->SkeletonIndex];
    ASSERT_EQ(LoadMoveAnimation(&expected, "steer", car->AnimSetName, entry->SkeletonIndex == 1, bodies), 1)
        << car->AnimSetName;
    ASSERT_EQ(car->DriverPose->KeyCount, expected.KeyCount);
    EXPECT_EQ(memcmp(car->DriverPose->Keys, expected.Poses[0].Keys, sizeof(FixedTransform) * expected.KeyCount), 0);
    // Comparing pointers shows that a second call keeps the loaded animation; with the switch off
    // the same call drops both the animation and the pose.
    const Animation* kept = car->SteerAnimation;
    car->LoadDriverAnimations();  // already loaded: kept
    EXPECT_EQ(car->SteerAnimation, kept);
    DriverAnimationsOn = 0;
    car->LoadDriverAnimations();
    EXPECT_EQ(car->SteerAnimation, nullptr);
    EXPECT_EQ(car->DriverPose, nullptr);
    DriverAnimationsOn = 1;
  }
}

TEST_F(DriverFigures, PassengersSitWhereTheCarHasSeats) {
  auto car = LoadCar(0);
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(car->DefFlags & DefSteerAnimation);
  ASSERT_GT(std::fabs(car->SeatPosition.x), 0.2f);
  const int rear = (car->DefFlags & DefRearSeats) != 0;
  // Each seat has two bits, lowest pair first, so this packs 1, 2, 1, 2 for seats 0 to 3, which is
  // 1 + 8 + 16 + 128 = 153.
  car->Setup->Passengers = 0x01 | 0x02 << 2 | 0x01 << 4 | 0x02 << 6;
  car->LoadDriverAnimations();
  ASSERT_NE(car->SeatPoses[0], nullptr);
  // Pair value 1 seats the figure of skeleton 0, 2 that of skeleton 1.
  EXPECT_EQ(car->SeatPoses[0]->Entry->SkeletonIndex, 0);
  EXPECT_EQ(car->SeatPoses[1] != nullptr, rear);
  EXPECT_EQ(car->SeatPoses[3] != nullptr, rear);
  if (rear) {
    EXPECT_EQ(car->SeatPoses[1]->Entry->SkeletonIndex, 1);
  }
  // Seat 2 needs rear seats and enough width: with SeatPosition.x at 0.3, seats 1 and 3 would be
  // filled and seat 2 left empty.
  EXPECT_EQ(car->SeatPoses[2] != nullptr, rear && std::fabs(car->SeatPosition.x) >= 0.35f);

  // No driver figure: nobody is posed.
  Car empty;
  ASSERT_TRUE(empty.LoadDefinition(CarTable[0].Name, 0, -1, 0, nullptr, 0, nullptr, 0, "", 0, "", 0));
  empty.LoadDriverAnimations();
  EXPECT_EQ(empty.SteerAnimation, nullptr);
  // A figure beyond the human system's is the first one.
  Car far;
  ASSERT_TRUE(far.LoadDefinition(CarTable[0].Name, 0, 99, 0, nullptr, 0, nullptr, 0, "", 0, "", 0));
  far.LoadDriverAnimations();
  EXPECT_EQ(far.DriverModel, 0);
  ASSERT_NE(far.DriverPose, nullptr);
}

// Before the human system loads nothing is posed and the figure chosen stays.
TEST(DriverFiguresWithoutHumans, TheChosenFigureIsKept) {
  // The test means something only while no human system is loaded in this process. With one
  // loaded, a figure out of range is replaced by 0, as with 99 above; here the 3 must stay as
  // given.
  ASSERT_EQ(HumanSystem::Loaded, 0);
  Car car;
  ASSERT_TRUE(car.LoadDefinition(CarTable[0].Name, 0, 3, 0, nullptr, 0, nullptr, 0, "", 0, "", 0));
  car.LoadDriverAnimations();
  EXPECT_EQ(car.DriverModel, 3);
  EXPECT_EQ(car.SteerAnimation, nullptr);
  EXPECT_EQ(car.DriverPose, nullptr);
}

// Entering divides the areas and the heat by 16 and leaving undoes it. Sixteen is a power of two,
// so these floats come back bit for bit, and exact comparisons, even memcmp on a segment, are
// valid here.
TEST(CarHandOver, EnteringAndLeavingKeepTheTyreHeat) {
  auto car = LoadCar(4);
  ASSERT_NE(car, nullptr);
  car->RemoteCar = 1;
  car->LeaveTrack();  // already remote: nothing changes
  const float lane = car->Axles[0].LaneArea, side = car->Axles[1].SidewallArea;
  car->Wheels[0].Segments[0].TreadHeat[1] = 5000.0f;
  const TyreSegment before = car->Wheels[0].Segments[0];
  car->Placed = 1;
  car->EnterTrack();
  EXPECT_EQ(car->RemoteCar, 0);
  EXPECT_EQ(car->Axles[0].LaneArea, lane / 16.0f);
  EXPECT_EQ(car->Axles[1].SidewallArea, side / 16.0f);
  // The test put its 5000 in segment 0, yet segment 5 holds 312.5: entering carries the heat of
  // segment 0 over to it.
  EXPECT_EQ(car->Wheels[0].Segments[5].TreadHeat[1], 5000.0f / 16.0f);
  EXPECT_EQ(car->PitJob, 1);
  EXPECT_EQ(car->PitState, 4);
  EXPECT_EQ(car->TractionOff, car->StartsWithTractionOff());
  car->EnterTrack();  // the second time changes nothing
  EXPECT_EQ(car->Axles[0].LaneArea, lane / 16.0f);
  car->LeaveTrack();
  EXPECT_EQ(car->RemoteCar, 1);
  EXPECT_EQ(car->Axles[0].LaneArea, lane);
  EXPECT_EQ(car->Axles[1].SidewallArea, side);
  EXPECT_EQ(memcmp(&car->Wheels[0].Segments[0], &before, sizeof before), 0);
  EXPECT_EQ(car->PitJob, 0);
  EXPECT_EQ(car->PitLimiter, 0);
  EXPECT_EQ(car->RemotePitStop, 1);
}

TEST(CarHandOver, APitLimiterCarTakesTheTracksLimit) {
  for (int i = 0; i < CAR_COUNT; ++i) {
    auto car = LoadCar(i);
    ASSERT_NE(car, nullptr);
    car->RemoteCar = 1;
    car->EnterTrack();
    EXPECT_EQ(car->PitLimiter, car->HasPitLimiter() ? 255 : 0) << i;
  }
}

}  // namespace
