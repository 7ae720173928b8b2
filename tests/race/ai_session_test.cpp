// Computer drivers in the real session on a generated venue: created with
// their slots' cars, stepped by the race's fixed step, timed by the cars'
// laps, their knowledge saved when the session ends and read back by the
// next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "race/ai_driver.h"
#include "race/game_session.h"
#include "race/ai_driver_fixture.h"
#include "race/reference_lap.h"
#include "race/race.h"
#include "test_support/car_classes.h"
#include "test_support/session_screen.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

World* Venue = nullptr;
int Laps = 3;
std::vector<std::string> Cars;  // car codes by slot

void OnTheVenue(Race& race) {
  CurrentWorld = Venue;
  race.RaceLength = (uint8_t)Laps;
  std::snprintf(race.Track, sizeof race.Track, "Gravenmoor");
  for (int i = 0; i < race.SlotCount && i < (int)Cars.size(); ++i) {
    const int index = FindCarCode(Cars[(size_t)i].c_str());
    if (index >= 0) std::snprintf(race.Slots[i].Choice.CarName, sizeof race.Slots[i].Choice.CarName, "%s", CarTable[index].Name);
  }
}

// A race of the cars on GP Track, every slot's own computer driver at the
// skill of its slot (the scripts of the session screen taken off).
class VenueRace {
 public:
  VenueRace(const std::vector<std::string>& cars, const std::vector<int>& skills, int laps) {
    world_ = LoadGameVenue("Gravenmoor", 1, 0, 0);
    if (!world_) return;
    Venue = world_.get();
    Cars = cars;
    Laps = laps;
    folder_.Write("data/knw/.keep", "");
    // The same race whatever ran before in the process.
    FrameRandom = 0;
    WorldRandom = 0;
    Screen.reset(new SessionScreen((int)cars.size(), 0, -1, 0, 0, OnTheVenue));
    Race& race = *Screen->Record;
    for (int i = 0; i < race.SlotCount; ++i) {
      AIDriver* d = race.Slots[i].Driver;
      if (!d) continue;
      d->Drive = nullptr;
      d->Context = nullptr;
      d->SkillLevel = (uint8_t)skills[(size_t)i % skills.size()];
      d->Reset();
    }
  }
  ~VenueRace() {
    Screen.reset();  // ends the session: the knowledge is saved
    CurrentWorld = nullptr;
    Venue = nullptr;
  }
  int Ready() const { return Screen && Screen->Session; }
  Race& Record() const { return *Screen->Record; }
  AIDriver* Driver(int slot) const { return Record().Slots[slot].Driver; }
  const TempProgramFolder& Folder() const { return folder_; }

  std::unique_ptr<SessionScreen> Screen;

 private:
  TempProgramFolder folder_;
  std::unique_ptr<World> world_;
};

// What each car did, watched after every step.
struct CarWatch {
  std::vector<int> LapTimes;  // hundredths, in order
  int LastLaps = 0;
  int MovedBeforeGreen = 0;
  int LeftAt = -1;              // step the car first moved off the grid
  int ReverseFrom = -1, LongestReverse = 0;
  uint32_t Resets = 0, Repairs = 0;
};

void Watch(VenueRace& r, std::vector<CarWatch>& watch, int green) {
  Race& race = r.Record();
  const int step = (int)race.StepCounter;
  for (int i = 0; i < race.SlotCount; ++i) {
    const Car* car = CarInSlot(race, i);
    const AIDriver* d = r.Driver(i);
    if (!car || !d) continue;
    CarWatch& w = watch[(size_t)i];
    if (!green && step > 200 && car->Speed > 0.5f) {  // settled on the grid after its drop
      ++w.MovedBeforeGreen;
    }
    if (green && w.LeftAt < 0 && car->Speed > 1.0f) w.LeftAt = step;
    if (car->LapsDone > w.LastLaps) {
      w.LapTimes.push_back(car->PrevLapTime);
      w.LastLaps = car->LapsDone;
    }
    if (d->State == AIDriver::ReversingOut) {
      if (w.ReverseFrom < 0) w.ReverseFrom = step;
      w.LongestReverse = std::max(w.LongestReverse, step - w.ReverseFrom);
    } else {
      w.ReverseFrom = -1;
    }
    w.Resets = d->ResetsAsked;
    w.Repairs = d->RepairsAsked;
  }
}

// Runs the race until every car has finished (or the steps run out).
std::vector<CarWatch> RunRace(VenueRace& r, int steps) {
  Race& race = r.Record();
  std::vector<CarWatch> watch((size_t)race.SlotCount);
  for (int s = 0; TheSession && s < steps; ++s) {
    r.Screen->RunToStep(race.StepCounter + 2, {20});
    Watch(r, watch, CurrentWorld->LightState == 4);
    int finished = 0;
    for (int i = 0; i < race.SlotCount; ++i)
      if (const Car* car = CarInSlot(race, i)) finished += car->Finished != 0;
    if (finished == race.SlotCount) break;
  }
  return watch;
}

const char* FirstCarOfClass(const char* cls) {
  for (const CarTableEntry& e : CarTable) {
    const ClassRange* c = CarClassOf(e.Code);
    if (c && !strcmp(c->Class, cls)) return e.Code;
  }
  return nullptr;
}

// Twelve drivers of every class and skill race three laps: all wait for the
// green light and leave at it, none is left stuck (no reset asked for, any
// reversing out over within 10 s), all take the flag, and every best lap
// lies within a bound of its class's reference. The laps and the repairs
// after contact are printed.
TEST(AIRace, TwelveDriversOfMixedClassesAndSkillsRaceThreeLaps) {
  std::vector<std::string> cars;
  // On the grid by pace, as qualifying would place them.
  for (const char* cls : {"grand_prix", "larger_formula", "gtr", "small_single_seater", "mid_rear_engined"})
    if (const char* code = FirstCarOfClass(cls)) cars.push_back(code);
  cars.push_back("KM7");
  cars.push_back("KM7");
  for (const char* cls : {"turbo_saloon_gt", "roadster", "saloon_gt", "fwd_hatchback", "buggy"})
    if (const char* code = FirstCarOfClass(cls)) cars.push_back(code);
  ASSERT_EQ(cars.size(), 12u);
  const std::vector<int> skills = {AIDriver::Pro, AIDriver::Quick, AIDriver::Ok, AIDriver::Learner, AIDriver::Newbie};
  VenueRace r(cars, skills, 3);
  ASSERT_TRUE(r.Ready());
  Race& race = r.Record();
  ASSERT_EQ(race.SlotCount, 12);
  const std::vector<CarWatch> watch = RunRace(r, 40000);
  const int green = race.StartDelay * 100;
  for (int i = 0; i < race.SlotCount; ++i) {
    const Car* car = CarInSlot(race, i);
    ASSERT_TRUE(car);
    const CarWatch& w = watch[(size_t)i];
    const std::string what = cars[(size_t)i] + " slot " + std::to_string(i) + " skill " + std::to_string(r.Driver(i)->SkillLevel);
    std::printf("%s: laps", what.c_str());
    for (int t : w.LapTimes) std::printf(" %.2f", t / 100.0);
    std::printf(", left at %d, longest reverse %d steps, resets %u, repairs %u\n", w.LeftAt, w.LongestReverse, w.Resets,
                w.Repairs);
    EXPECT_EQ(w.MovedBeforeGreen, 0) << what;
    EXPECT_GE(w.LeftAt, green - 100) << what;
    EXPECT_LT(w.LeftAt, green + 500) << what << ": left at the green light";
    EXPECT_EQ(w.Resets, 0u) << what << ": stuck";
    EXPECT_LT(w.LongestReverse, 1000) << what;
    EXPECT_TRUE(car->Finished) << what;
    EXPECT_GE(car->LapsDone, 2) << what;
    // The best lap within a bound of its class's point-mass lap, slowed by
    // the driver's skill.
    const ClassRange* cls = CarClassOf(cars[(size_t)i].c_str());
    ASSERT_TRUE(cls) << what;
    ASSERT_FALSE(w.LapTimes.empty()) << what;
    const double best = *std::min_element(w.LapTimes.begin(), w.LapTimes.end()) / 100.0;
    const double bound = 1.5 * ReferenceLap(*CurrentWorld->DrivingPath, *cls) / SkillFactor(r.Driver(i)->SkillLevel);
    EXPECT_LT(best, bound) << what;
  }
}

// A driver's first session on a track saves what it learnt; the second
// reads it back (no "AI driver's first time") and starts from the faster
// line.
TEST(AIRace, TheSecondSessionStartsFromTheKnowledgeOfTheFirst) {
  std::string knowledge, name;
  std::vector<int> first, second;
  for (int session = 0; session < 2; ++session) {
    VenueRace r({"KM7"}, {AIDriver::Pro}, 6);
    ASSERT_TRUE(r.Ready());
    if (session == 1) r.Folder().Write(name, knowledge);
    ClearMessages();
    const std::vector<CarWatch> watch = RunRace(r, 60000);
    ASSERT_EQ(watch[0].LapTimes.size(), 6u) << session;
    (session ? second : first) = watch[0].LapTimes;
    int firstTime = 0;
    for (const MessageLine& m : ShownMessages) firstTime += !strcmp(m.Text, "AI driver's first time");
    EXPECT_EQ(firstTime, session == 0 ? 1 : 0) << session;
    char file[160];
    r.Driver(0)->KnowledgeFileName(file, sizeof file);
    name = file;
    std::replace(name.begin(), name.end(), '\\', '/');
    r.Screen.reset();  // the session ends and saves
    const std::string saved = r.Folder().Read(name);
    ASSERT_GT(saved.size(), 16u) << name;
    EXPECT_EQ(saved.compare(0, 6, "ZNPINF"), 0);
    if (session == 1) {
      EXPECT_NE(saved, knowledge) << "the second session learnt on";
    }
    knowledge = saved;
  }
  const int bestFirst = *std::min_element(first.begin() + 1, first.end());
  std::printf("first session laps %.2f .. best %.2f; second session's first flying lap %.2f\n", first[1] / 100.0,
              bestFirst / 100.0, second[1] / 100.0);
  // The first flying lap of the second session near the best of the first,
  // and faster than the first session's first flying lap.
  EXPECT_LT(second[1], first[1]);
  EXPECT_LT(std::abs(second[1] - bestFirst), bestFirst / 50);
}


// A knowledge file of a later version is kept as it is: the driver says so
// once, learns a line of its own for the session and writes nothing over it.
TEST(AIRace, AKnowledgeFileOfALaterVersionSurvivesTheSession) {
  VenueRace r({"KM7"}, {AIDriver::Pro}, 2);
  ASSERT_TRUE(r.Ready());
  char file[160];
  r.Driver(0)->KnowledgeFileName(file, sizeof file);
  std::string name = file;
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string later("ZNPINF\0\xf7", 8);
  later += std::string(40, '\x11');
  r.Folder().Write(name, later);
  ClearMessages();
  const std::vector<CarWatch> watch = RunRace(r, 30000);
  EXPECT_EQ(watch[0].LapTimes.size(), 2u);
  int said = 0;
  for (const MessageLine& m : ShownMessages) said += !strcmp(m.Text, "AI knowledge of a later version kept");
  EXPECT_EQ(said, 1);
  r.Screen.reset();  // the session ends: nothing is saved over the file
  EXPECT_EQ(r.Folder().Read(name), later);
}

}  // namespace
