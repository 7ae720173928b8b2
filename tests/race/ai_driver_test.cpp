// Computer drivers lap the generated venues headless without leaving the
// road.
#include "race/ai_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "physics/car.h"
#include "physics/car_tables.h"
#include "race/race.h"
#include "race/ai_driver_fixture.h"
#include "race/reference_lap.h"
#include "race/racing_line.h"
#include "test_support/car_classes.h"
#include "test_support/last_message.h"
#include "world/track_table.h"

namespace {

struct LapWatch {
  int LastNode = -1, Laps = 0, LapStart = 0;
  std::vector<int> LapSteps;
  float WorstExcess = -100.0f;  // metres beyond the outer limits less the half width
  int BothPedals = 0, Reversed = 0;

  void Watch(const AIDriver& d, const TrackPath& path, int step) {
    const Car& car = *d.DrivenCar;
    const int node = d.Node;
    if (node < 0) return;
    const int n = path.NodeCount;
    if (LastNode >= 0 && LastNode > n * 3 / 4 && node < n / 4) {
      if (Laps > 0 || LapStart > 0) LapSteps.push_back(step - LapStart);
      LapStart = step;
      ++Laps;
    }
    LastNode = node;
    const PathNode& p = path.Nodes[node];
    const float side = SideOffset(p, car.Position);
    WorstExcess = std::fmax(WorstExcess, std::fmax(p.LeftOuter - (side - car.HalfWidth), side + car.HalfWidth - p.RightOuter));
    BothPedals += car.Inputs.Values[CarInputs::Throttle] > 0 && car.Inputs.Values[CarInputs::Brake] > 0;
    Reversed += d.State == AIDriver::ReversingOut;
  }
};

// Runs the driver until it has done the laps (or the steps run out); with
// learn, each completed lap asks for the line to be optimised, as the car's
// timing does in a race.
LapWatch RunLaps(VenueDrivers& venue, AIDriver* d, int laps, int steps, int learn = 0) {
  LapWatch watch;
  for (int step = 0; step < steps && watch.Laps < laps; ++step) {
    venue.Step();
    const int before = watch.Laps;
    watch.Watch(*d, venue.Path(), step);
    if (learn && watch.Laps > before) d->RequestReoptimise();
    if (CarDrive::HasNaN(*d->DrivenCar)) {
      ADD_FAILURE() << "NaN at step " << step;
      break;
    }
  }
  return watch;
}

// The best of the complete laps after the first.
double BestLap(const LapWatch& watch) {
  double best = 1e9;
  for (size_t i = 1; i < watch.LapSteps.size(); ++i) best = std::min(best, watch.LapSteps[i] / 100.0);
  return best;
}

void ExpectClean(const LapWatch& watch, const std::string& what) {
  EXPECT_LE(watch.WorstExcess, 0.0f) << what;
  EXPECT_EQ(watch.BothPedals, 0) << what;
  EXPECT_EQ(watch.Reversed, 0) << what;
}

class ClassLap : public ::testing::TestWithParam<const char*> {};

// One car of each class laps GP Track within a bound of its class's
// point-mass lap.
TEST_P(ClassLap, ProDriverLapsGPTrackNearTheClassReference) {
  const ClassRange* cls = nullptr;
  const char* code = nullptr;
  for (const CarTableEntry& e : CarTable) {
    const ClassRange* c = CarClassOf(e.Code);
    if (c && !strcmp(c->Class, GetParam())) {
      cls = c, code = e.Code;
      break;
    }
  }
  ASSERT_TRUE(cls) << GetParam();
  VenueDrivers venue("Gravenmoor", 1, 0);
  ASSERT_TRUE(venue.Venue());
  AIDriver* d = venue.AddDriver(code, 0, AIDriver::Pro);
  ASSERT_TRUE(d);
  const LapWatch watch = RunLaps(venue, d, 5, 40000);
  const double reference = ReferenceLap(venue.Path(), *cls);
  const double best = BestLap(watch);
  RecordProperty("best_lap", std::to_string(best));
  RecordProperty("reference_lap", std::to_string(reference));
  printf("%s %s best %.2f reference %.2f ratio %.3f\n", GetParam(), code, best, reference, best / reference);
  ASSERT_GE(watch.Laps, 4) << code;
  EXPECT_GE(best, 0.85 * reference) << code;
  EXPECT_LE(best, 1.3 * reference) << code;
  ExpectClean(watch, code);
}

INSTANTIATE_TEST_SUITE_P(EveryClass, ClassLap,
                         ::testing::Values("fwd_hatchback", "saloon_gt", "turbo_saloon_gt", "roadster",
                                           "mid_rear_engined", "buggy", "gtr", "small_single_seater",
                                           "larger_formula", "grand_prix"));

TEST(AIDriverLaps, LapTimesRiseAsTheSkillFalls) {
  double previous = 0.0;
  for (int skill : {AIDriver::Pro, AIDriver::Ok, AIDriver::Newbie}) {
    VenueDrivers venue("Gravenmoor", 1, 0);
    ASSERT_TRUE(venue.Venue());
    AIDriver* d = venue.AddDriver("KM7", 0, skill);
    ASSERT_TRUE(d);
    const LapWatch watch = RunLaps(venue, d, 3, 30000);
    ASSERT_GE(watch.Laps, 3) << skill;
    const double best = BestLap(watch);
    EXPECT_GT(best, previous) << skill;
    previous = best;
    ExpectClean(watch, "skill " + std::to_string(skill));
  }
}

// Every configuration of the track table with a path, both ways (venues
// not generated yet are skipped).
TEST(AIDriverLaps, EveryConfigurationWithAPathBothWays) {
  int driven = 0;
  for (const TrackInfo& info : TrackTable) {
    for (int config = 1; config <= info.ConfigCount; ++config) {
      if (!info.PathFlags[config - 1]) continue;
      for (int reversed = 0; reversed < 2; ++reversed) {
        VenueDrivers venue(info.Name, config, reversed);
        if (!venue.Venue()) continue;
        const std::string what = std::string(info.Name) + " " + std::to_string(config) + (reversed ? "R" : "");
        AIDriver* d = venue.AddDriver("KM7", 0, AIDriver::Pro);
        ASSERT_TRUE(d) << what;
        const LapWatch watch = RunLaps(venue, d, 3, 30000);
        EXPECT_GE(watch.Laps, 3) << what;
        ExpectClean(watch, what);
        printf("%s: %zu laps, best %.2f s, worst excess %.2f m\n", what.c_str(), watch.LapSteps.size(), BestLap(watch),
               watch.WorstExcess);
        ++driven;
      }
    }
  }
  EXPECT_GE(driven, 4);
}

// Driving teaches the line: the grip and braking found fold into its
// accelerations, the optimiser runs after every lap, and the laps get faster
// without leaving the road.
TEST(AIDriverLaps, LapsGetFasterAsTheDriverLearns) {
  for (const char* code : {"KM7", "BYS", "HMD"}) {
    VenueDrivers venue("Gravenmoor", 1, 0);
    ASSERT_TRUE(venue.Venue());
    AIDriver* d = venue.AddDriver(code, 0, AIDriver::Pro);
    ASSERT_TRUE(d);
    const LapWatch watch = RunLaps(venue, d, 9, 80000, 1);
    ASSERT_GE(watch.LapSteps.size(), 8u) << code;
    double late = 1e9;
    for (size_t i = 4; i < 7; ++i) late = std::min(late, watch.LapSteps[i] / 100.0);  // laps 6-8
    const double second = watch.LapSteps[0] / 100.0;
    printf("%s lap 2 %.2f, best of laps 6-8 %.2f\n", code, second, late);
    EXPECT_LT(late, second - 0.3) << code;
    ExpectClean(watch, code);
    // The flat venue is learnt flat, and nothing learnt is out of range.
    for (int i = 0; i < d->Line.NodeCount; ++i) {
      const PathInfoNode& n = d->Line.Nodes[i];
      ASSERT_LT(std::fabs(n.Bank), 0.1f) << code << " node " << i;
      ASSERT_TRUE(n.Lateral > 0.0f && n.Lateral < 100.0f) << code << " node " << i;
      ASSERT_GE(n.Longitudinal, 0.0f) << code << " node " << i;
    }
  }
}

// Steps the driver and the physics once; 1 when the driver asked for a reset.
int StepOnce(VenueDrivers& venue, AIDriver* d) {
  d->Step(0.01f);
  const int reset = d->DrivenCar->Inputs.Values[CarInputs::Reset] != 0;
  venue.Drive.Step();
  return reset;
}

// Nodes driven forward over the steps (wrapping round the lap).
int NodesDriven(VenueDrivers& venue, AIDriver* d, int steps) {
  const int n = venue.Path().NodeCount;
  int driven = 0, last = d->Node;
  for (int i = 0; i < steps; ++i) {
    StepOnce(venue, d);
    if (d->Node < 0 || last < 0) {
      last = d->Node;
      continue;
    }
    const int step = ((d->Node - last) % n + n) % n;
    if (step < n / 2) driven += step;
    last = d->Node;
  }
  return driven;
}

// A driver four seconds into its first lap on GP Track.
class AIDriverRecovery : public ::testing::Test {
 protected:
  AIDriver* Driver() {
    if (!venue.Venue()) return nullptr;
    AIDriver* d = venue.AddDriver("KM7", 0, AIDriver::Pro);
    for (int i = 0; d && i < 400; ++i) StepOnce(venue, d);
    return d;
  }
  VenueDrivers venue{"Gravenmoor", 1, 0};
};

TEST_F(AIDriverRecovery, OnItsRoofItAsksForAResetAndDrivesOn) {
  AIDriver* d = Driver();
  ASSERT_TRUE(d);
  Car& car = *d->DrivenCar;
  // Upside down, at rest: the x and z axes turned round the forward axis.
  for (int k : {0, 3, 6, 2, 5, 8}) car.Orientation.m[k] = -car.Orientation.m[k];
  car.Velocity = Vec3{};
  car.AngularMomentum = Vec3{};
  car.Position.z += 65536;
  int asked = 0;
  for (int i = 0; i < 1200 && !asked; ++i) asked = StepOnce(venue, d);
  ASSERT_TRUE(asked);
  for (int i = 0; i < 50; ++i) StepOnce(venue, d);
  EXPECT_GT(car.Orientation.m[8], 0.9f);
  EXPECT_GT(NodesDriven(venue, d, 1500), 30);
}

TEST_F(AIDriverRecovery, ADamagedWheelIsRepairedAndTheDriverRacesOn) {
  AIDriver* d = Driver();
  ASSERT_TRUE(d);
  Car& car = *d->DrivenCar;
  Wheel& w = car.Wheels[0];
  w.Deformation[0] = 0.02f * car.Axles[w.AxleIndex ? 1 : 0].Radius;
  w.DamageState[0] = 1;
  int repairing = 0;
  for (int i = 0; i < 200 && !repairing; ++i) {
    StepOnce(venue, d);
    repairing = d->State == AIDriver::Repairing;
  }
  ASSERT_TRUE(repairing);
  EXPECT_STREQ(LastMessageText(), "AI REPAIR");
  int racing = 0, asked = 0;
  for (int i = 0; i < 1500 && !racing; ++i) {
    asked |= StepOnce(venue, d);
    racing = d->State == AIDriver::Racing;
  }
  EXPECT_TRUE(asked);
  ASSERT_TRUE(racing);
  EXPECT_EQ(w.Deformation[0], 0.0f);
  EXPECT_GT(NodesDriven(venue, d, 1500), 30);
}

TEST_F(AIDriverRecovery, ACarAcrossTheRoadReversesOutAndDrivesOn) {
  AIDriver* d = Driver();
  ASSERT_TRUE(d);
  Car& car = *d->DrivenCar;
  // Stopped and turned to face the side of the road.
  for (int i = 0; i < 300 && car.Speed > 0.2f; ++i) {
    d->StopCar();
    d->ApplyControls(0.01f);
    venue.Drive.Step();
  }
  const PathNode& node = venue.Path().Nodes[d->Node];
  car.PlaceAt(std::atan2(-node.Direction.x, node.Direction.y) - 1.7f, 1, 0);
  d->StartReverse();
  int reversed = 0, back = 0, steps = 0;
  for (; steps < 1000 && !(reversed && back); ++steps) {
    StepOnce(venue, d);
    reversed |= car.Gear == 0 && car.Speed > 0.5f;
    back = d->State == AIDriver::Racing;
  }
  EXPECT_TRUE(reversed);
  ASSERT_TRUE(back);
  EXPECT_LT(steps, 1000);  // over within 10 s
  EXPECT_GT(NodesDriven(venue, d, 1500), 30);
}

// On the grid: a race waits for the green light, practice leaves after 100
// steps whatever the lights show.
TEST(AIDriverStart, DriversWaitForTheGreenLightOrLeaveAfter100StepsInPractice) {
  for (int length : {3, 0}) {
    VenueDrivers venue("Gravenmoor", 1, 0);
    ASSERT_TRUE(venue.Venue());
    Race* race = new Race;
    race->RaceLength = (uint8_t)length;
    Race* saved = CurrentRace;
    CurrentRace = race;
    venue.Venue()->InitWind(length ? 3 : 1, 4, 0, 0);  // the lights run either way
    AIDriver* d = venue.AddDriver("KM7", 0, AIDriver::Pro);
    ASSERT_TRUE(d);
    int left = -1, bothPedals = 0;
    for (int step = 0; step < 1500 && left < 0; ++step) {
      venue.Venue()->Step();
      const int green = venue.Venue()->LightState == 4;
      venue.Step();
      bothPedals += d->DrivenCar->Inputs.Values[CarInputs::Throttle] > 0 && d->DrivenCar->Inputs.Values[CarInputs::Brake] > 0;
      if (d->State == AIDriver::Racing) {
        left = step;
        if (length) {
          EXPECT_TRUE(green) << step;
        }
      }
    }
    CurrentRace = saved;
    delete race;
    if (length)
      EXPECT_GT(left, 300) << "left before the lights";
    else
      EXPECT_EQ(left, 100);  // its 101st step, 100 steps done
    EXPECT_EQ(bothPedals, 0);
  }
}

}  // namespace
