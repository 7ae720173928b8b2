#include <gtest/gtest.h>

#include "car_race_rig.h"
#include "race/ai_driver.h"
#include "remote/tessel.h"
#include "ui/text_table.h"

namespace {

// Crosses the line at the given car step.
int CrossAt(Car& car, int line, int32_t step) {
  // The crossing takes its time from StepCount, and no car step runs here, so lap and split times
  // are plain differences between the values passed in.
  car.StepCount = step;
  return car.CrossTimingLine(line);
}

TEST(CarTiming, FirstCrossingInPracticeStartsTheTimedLapAndReturnsZero) {
  CarRaceRig rig;  // race length 0: practice
  Car& car = rig.car;
  car.Fuel = 40.0f;
  // The first crossing moves NextLapValid into CurrentLapValid and clears it, so the pair 2, 1
  // becomes 1, 0.
  rig.race.CurrentLapValid = 2;
  rig.race.NextLapValid = 1;
  EXPECT_EQ(CrossAt(car, 2, 300), 0) << "a split before the first crossing";
  EXPECT_EQ(car.TimingState, 1);
  EXPECT_EQ(CrossAt(car, 1, 500), 0);
  EXPECT_EQ(car.TimingState, 2);
  EXPECT_EQ(car.TimingChanged, 1);
  EXPECT_EQ(car.LapStartStep, 500);
  EXPECT_EQ(car.RaceStartStep, 500);
  EXPECT_EQ(car.RaceTime, 500);
  EXPECT_EQ(car.RaceStartFlag, 0);
  EXPECT_FLOAT_EQ(car.LastFuel, 40.0f);
  EXPECT_EQ(rig.race.CurrentLapValid, 1) << "the lap validity advanced";
  EXPECT_EQ(rig.race.NextLapValid, 0);
  EXPECT_EQ(car.LapsDone, 0);
  // Crossing the finish again before the splits counts nothing.
  EXPECT_EQ(CrossAt(car, 1, 900), 0);
  EXPECT_EQ(car.LapStartStep, 500);
}

TEST(CarTiming, CompleteLapsThroughTheSplitsKeepTimesBestLapAndFuel) {
  CarRaceRig rig;
  Car& car = rig.car;
  AIDriver driver;
  rig.race.Slots[0].Driver = &driver;
  rig.race.RaceLength = 10;
  rig.race.StartDelaysOn = 1;
  rig.race.StartDelay = 3;
  rig.race.StepCounter = 0;
  car.Fuel = 50.0f;
  car.StartRaceTiming();
  EXPECT_EQ(car.LapStartStep, 300);
  EXPECT_EQ(car.TimingState, 2);
  EXPECT_EQ(CrossAt(car, 1, 310), 0) << "leaving the grid over the line";
  EXPECT_FLOAT_EQ(car.LastFuel, 50.0f);

  // Lap 1 with fuel used; laps 2 (faster) and 3 (slower).
  struct Lap {
    int32_t split1, split2, finish;
  } laps[] = {{3300, 6300, 9300}, {12000, 14800, 17800}, {21000, 24000, 27000}};
  // Each lap runs from the finish before it: 9300 - 300 = 9000, 17800 - 9300 = 8500 and 27000 -
  // 17800 = 9200. The third is slower, so the best stays at 8500.
  const int32_t expectedLap[] = {9000, 8500, 9200};
  const int32_t expectedBest[] = {9000, 8500, 8500};
  int32_t start = 300;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CrossAt(car, 3, laps[i].split1), 0) << "line 3 before line 2";
    EXPECT_EQ(CrossAt(car, 2, laps[i].split1), 1);
    EXPECT_EQ(car.TimingState, 3);
    EXPECT_EQ(car.LastLineFinish, 0);
    EXPECT_EQ(car.LapTime, laps[i].split1 - start);
    EXPECT_EQ(CrossAt(car, 2, laps[i].split1 + 5), 0) << "the same split twice";
    EXPECT_EQ(CrossAt(car, 3, laps[i].split2), 1);
    EXPECT_EQ(car.TimingState, 4);
    car.Fuel = 50.0f - 2.5f * (float)(i + 1);
    car.LapDistance = 1234.5 + i;
    // Cleared just before the finish, so that what is found afterwards comes from this crossing
    // and not from an earlier lap.
    driver.Replan[0] = driver.Replan[1] = 0;
    rig.world.LapFlag = 0;
    EXPECT_EQ(CrossAt(car, 1, laps[i].finish), 1);
    EXPECT_EQ(car.TimingState, 2);
    EXPECT_EQ(car.LapTime, expectedLap[i]);
    EXPECT_EQ(car.BestLap, expectedBest[i]);
    EXPECT_EQ(car.SplitTimes[0], laps[i].split1 - start);
    EXPECT_EQ(car.SplitTimes[1], laps[i].split2 - start);
    EXPECT_EQ(car.SplitTimes[3], expectedLap[i]);
    EXPECT_EQ(car.LapsDone, i + 1);
    EXPECT_EQ(car.LapsShown, i + 1);
    // The total counts from the race start at 300, not from the lap start: 27000 - 300 = 26700
    // after lap 3.
    EXPECT_EQ(car.TotalTime, laps[i].finish - 300);
    EXPECT_EQ(car.LapStartStep, laps[i].finish);
    EXPECT_EQ(car.LastLineFinish, 1);
    EXPECT_DOUBLE_EQ(car.LastLapDistance, 1234.5 + i);
    EXPECT_EQ(car.LapDistance, 0.0);
    EXPECT_EQ(car.FuelLaps, i + 1);
    EXPECT_FLOAT_EQ(car.FuelLapSum, 2.5f * (float)(i + 1));
    EXPECT_EQ(rig.world.LapFlag, 1);
    EXPECT_EQ(driver.Replan[0] + driver.Replan[1], 2);
    start = laps[i].finish;
  }
  EXPECT_EQ(car.PrevLapDelta, 9200 - 8500) << "against the previous lap, not the last split";
  EXPECT_EQ(car.Finished, 0);
}

TEST(CarTiming, TheLastSplitSetsTheNextLapsValidityFromTheWheels) {
  CarRaceRig rig;  // a car without wheels: fewer than three on kinds 3 or 4
  Car& car = rig.car;
  rig.race.RaceLength = 5;
  car.StartRaceTiming();
  rig.race.NextLapValid = 2;
  CrossAt(car, 2, 100);
  EXPECT_EQ(rig.race.NextLapValid, 2) << "only the last split sets it";
  CrossAt(car, 3, 200);
  EXPECT_EQ(rig.race.NextLapValid, 1);
}

TEST(CarTiming, OnlineSplitsAndLapsGoToTheHostAsPackets) {
  CarRaceRig rig;
  Car& car = rig.car;
  rig.race.RaceLength = 5;
  OnlineMode = ONLINE_GUEST;
  car.StartRaceTiming();
  car.LapState = 1;
  CrossAt(car, 2, 0x12345);
  ASSERT_EQ(rig.Packets().size(), 1u);
  // The step follows low byte first: 0x45, 0x23, 0x01, 0x00.
  EXPECT_EQ(rig.Packets()[0], With32(Bytes({38, CarRaceRig::PlayerId, 3, 0}), 0x12345));
  EXPECT_EQ(PacketLog::BlocksSent(), 1);
  EXPECT_EQ(car.LapState, 1) << "the lap-state byte moves offline only";
  CrossAt(car, 3, 0x20000);
  rig.ClearPackets();
  // A count above 255 shows the byte order: this lap makes it 0x103, sent as 0x03, 0x01. Timing
  // began at step 0, so the lap time, the total and the step of the crossing are all 0x30000.
  car.LapsDone = 0x102;
  EXPECT_EQ(CrossAt(car, 1, 0x30000), 1);
  ASSERT_EQ(rig.Packets().size(), 1u);
  EXPECT_EQ(rig.Packets()[0], With32(With32(Bytes({39, CarRaceRig::PlayerId, 0x03, 0x01}), 0x30000), 0x30000));
  EXPECT_EQ(PacketLog::BlocksSent(), 1);
  EXPECT_EQ(car.LapsShown, 0) << "shown laps follow offline only";
}

TEST(CarTiming, OfflineReportsGoToTheRemoteControlLinkWhenItAsks) {
  // Static because the send hook below is a lambda without captures, which cannot reach an
  // ordinary local. It outlives one run of the test, hence the clear.
  static std::vector<std::vector<uint8_t>> reports;
  reports.clear();
  CarRaceRig rig;
  Car& car = rig.car;
  rig.race.RaceLength = 5;
  TesselState = 2;
  TesselFlags = TESSEL_REPORTS;
  Tessel::SetSendHook([](const void* data, int size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    reports.emplace_back(p, p + size);
  });
  car.StartRaceTiming();
  car.LapState = 3;
  CrossAt(car, 2, 1000);
  CrossAt(car, 3, 2000);
  CrossAt(car, 1, 3000);
  // The link's globals are restored before the assertions, because a failing ASSERT would leave
  // the test early.
  Tessel::SetSendHook(nullptr);
  TesselState = 0;
  TesselFlags = 0;
  EXPECT_EQ(car.LapState, 4);
  ASSERT_EQ(reports.size(), 3u);
  // Splits 1 and 2 and the lap, their times as minutes, seconds and hundredths.
  const std::vector<uint8_t> split1 = {'S', 'P', '1', 0, 0, 10, 0, 0, 0, CarRaceRig::PlayerId};
  // 2000 steps are 20 s, so minutes, seconds and hundredths read 0, 20, 0.
  const std::vector<uint8_t> split2 = {'S', 'P', '2', 0, 0, 20, 0, 0, 0, CarRaceRig::PlayerId};
  ASSERT_EQ(reports[0].size(), 12u);
  EXPECT_EQ(std::vector<uint8_t>(reports[0].begin(), reports[0].begin() + 10), split1);
  EXPECT_EQ(std::vector<uint8_t>(reports[1].begin(), reports[1].begin() + 10), split2);
  ASSERT_EQ(reports[2].size(), 92u);
  EXPECT_EQ(std::vector<uint8_t>(reports[2].begin(), reports[2].begin() + 4), Bytes({'L', 'A', 'P', 0}));
  EXPECT_EQ(std::vector<uint8_t>(reports[2].begin() + 84, reports[2].begin() + 90),
            Bytes({0, 30, 0, 0, 0, CarRaceRig::PlayerId}));
  EXPECT_TRUE(rig.Packets().empty());
}

void DriveLap(Car& car, int32_t& step, int32_t length) {
  CrossAt(car, 2, step += length / 3);
  CrossAt(car, 3, step += length / 3);
  CrossAt(car, 1, step += length - 2 * (length / 3));
}

TEST(CarTiming, TheLastLapFinishesTheCarAndEntersTheResults) {
  CarRaceRig rig;
  Car& car = rig.car;
  rig.race.RaceLength = 2;
  // This penalty adds 3000 steps to the entry in the results; the car's own TotalTime stays at
  // 12000.
  car.PenaltyDue = 5;
  car.StartRaceTiming();
  int32_t step = 0;
  DriveLap(car, step, 6000);
  EXPECT_EQ(car.Finished, 0);
  DriveLap(car, step, 6000);
  EXPECT_EQ(car.Finished, 1);
  EXPECT_EQ(car.StatusText, Text(T_3a_cpfinish));
  EXPECT_EQ(car.ResultFinal, 1);
  ASSERT_EQ(rig.race.ResultCount, 1);
  EXPECT_EQ(rig.race.Results[0].Laps, 2);
  EXPECT_EQ(rig.race.Results[0].Time, 12000 + 3000) << "30 s added";
  // A finished car goes on counting laps in the race, its total kept.
  DriveLap(car, step, 6000);
  EXPECT_EQ(car.LapsDone, 3);
  EXPECT_EQ(car.TotalTime, 12000);
  EXPECT_EQ(rig.race.ResultCount, 1);
}

TEST(CarTiming, AResultOrATimedRacesLengthFinishesACarAtItsNextLap) {
  // In the first case another car's result finishes this one at its second lap, though 20 are set.
  // In the second, one lap of 190000 steps falls short of the hour and two, 380000, pass it.
  struct Case {
    uint8_t raceLength;
    int resultAfterFirstLap;
    int32_t lap;
  } cases[] = {{20, 1, 6000}, {191, 0, 190000}};  // a one-hour race: 360,000 steps
  for (const Case& c : cases) {
    CarRaceRig rig;
    Car& car = rig.car;
    rig.race.RaceLength = c.raceLength;
    car.StartRaceTiming();
    int32_t step = 0;
    DriveLap(car, step, c.lap);
    EXPECT_EQ(car.Finished, 0);
    rig.race.ResultCount = (uint8_t)c.resultAfterFirstLap;  // somebody else finished
    DriveLap(car, step, c.lap);
    EXPECT_EQ(car.Finished, 1) << (int)c.raceLength;
    EXPECT_EQ(rig.race.ResultCount, 1 + c.resultAfterFirstLap);
  }
}

TEST(CarTiming, QualifyingLapsGoToTheResultsUntilItsLengthRunsOut) {
  CarRaceRig rig;
  Car& car = rig.car;
  rig.race.RaceLength = 5;
  rig.race.SessionState = 2;  // qualifying: no race session
  rig.race.QualifyingLength = 1;
  car.StartRaceTiming();
  EXPECT_EQ(car.TimingState, 1) << "qualifying starts at the first crossing";
  int32_t step = 100;
  // StepCounter is the race's clock and does not follow the car's StepCount, so the test moves it
  // by hand between laps.
  rig.race.StepCounter = step;
  CrossAt(car, 1, step);
  EXPECT_EQ(car.TimingState, 2);
  DriveLap(car, step, 3000);
  rig.race.StepCounter = step;
  ASSERT_EQ(rig.race.ResultCount, 1);
  EXPECT_EQ(rig.race.Results[0].BestLap, 3000);
  DriveLap(car, step, 2900);
  rig.race.StepCounter = step;
  EXPECT_EQ(rig.race.Results[0].BestLap, 2900);
  EXPECT_EQ(car.Finished, 0);
  // One step past 6000, which is a minute, so the qualifying length has run out and the next
  // finish ends the car's session.
  rig.race.StepCounter = 6001;
  DriveLap(car, step, 3100);
  EXPECT_EQ(car.Finished, 1);
  EXPECT_EQ(car.StatusText, Text(T_3a_endoqual));
  EXPECT_EQ(rig.race.Results[0].BestLap, 2900) << "a slower entry does not replace the best";
  EXPECT_EQ(rig.race.ResultCount, 1);
  const int done = car.LapsDone;
  DriveLap(car, step, 3000);
  EXPECT_EQ(car.LapsDone, done) << "a finished car counts nothing outside a race session";
}

TEST(CarTiming, HotLapRecordTakesOnlyValidFasterLaps) {
  CarRaceRig rig;
  Car& car = rig.car;
  rig.race.HotLapMode = 1;
  CrossAt(car, 1, 0);  // practice: the timed lap starts
  // Lap 2 is the fastest but spoilt and lap 3 is valid but slower, so the record passes from lap 1
  // straight to lap 4.
  struct Case {
    int32_t length;
    uint8_t valid;
    int32_t recordLap;  // lap number the record holds afterwards
    int32_t recordTime;
  } cases[] = {{3000, 1, 1, 3000}, {2800, 2, 1, 3000}, {3100, 1, 1, 3000}, {2900, 1, 4, 2900}};
  int32_t step = 0;
  for (const Case& c : cases) {
    // Set again for each lap, because the finish hands NextLapValid on to CurrentLapValid. The
    // value of the lap just completed is left in car.LapValid.
    rig.race.CurrentLapValid = c.valid;
    rig.race.NextLapValid = 1;
    DriveLap(car, step, c.length);
    EXPECT_EQ(rig.race.BestLap.Lap, c.recordLap) << c.length;
    EXPECT_EQ(rig.race.BestLap.Splits[3], c.recordTime) << c.length;
    EXPECT_EQ(rig.race.BestLap.SplitCount, 3);
    EXPECT_EQ(car.LapValid, c.valid);
  }
  EXPECT_EQ(rig.race.BestLap.Splits[0], 2900 / 3);
}

TEST(CarTiming, FinishingKeepsAStatusTextTheEndOfQualifyingDoesNot) {
  CarRaceRig rig;
  const char* own = "disqualified";
  // MarkFinished leaves a text that is already there, while MarkQualifyingOver replaces it and
  // clears RaceWord.
  rig.car.StatusText = own;
  rig.car.MarkFinished();
  EXPECT_EQ(rig.car.Finished, 1);
  EXPECT_EQ(rig.car.StatusText, own);
  rig.car.RaceWord = 5;
  rig.car.MarkQualifyingOver();
  EXPECT_EQ(rig.car.StatusText, Text(T_3a_endoqual));
  EXPECT_EQ(rig.car.RaceWord, 0);
}

TEST(CarTiming, NoSlotNoCount) {
  CarRaceRig rig;
  rig.race.Slots[0].Car = nullptr;
  // With a slot, this crossing would start the timed lap and take TimingState from 1 to 2.
  EXPECT_EQ(CrossAt(rig.car, 1, 100), 0);
  EXPECT_EQ(rig.car.TimingState, 1);
  EXPECT_TRUE(rig.Packets().empty());
}

TEST(CarTiming, RefuelTargetFollowsTheSlotsFuelShare) {
  CarRaceRig rig;
  rig.car.FuelCapacity = 80.0f;
  EXPECT_FLOAT_EQ(rig.car.GetRefuelTarget(nullptr), 80.0f);
  // The share is a percentage of the capacity: 40 % of 80 is 32. A share of 150, like a null slot,
  // gives the full 80.
  rig.race.Slots[0].Info.Strategy[1] = 40;
  EXPECT_FLOAT_EQ(rig.car.GetRefuelTarget(&rig.race.Slots[0]), 32.0f);
  rig.race.Slots[0].Info.Strategy[1] = 150;
  EXPECT_FLOAT_EQ(rig.car.GetRefuelTarget(&rig.race.Slots[0]), 80.0f);
}

}  // namespace
