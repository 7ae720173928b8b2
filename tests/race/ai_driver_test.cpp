// Computer drivers lap the generated venues headless without leaving the
// road.
#include "race/ai_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "physics/car.h"
#include "race/ai_driver_fixture.h"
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

TEST(AIDriverLaps, AProDriverLapsGPTrackWithoutLeavingTheRoad) {
  VenueDrivers venue("Gravenmoor", 1, 0);
  ASSERT_TRUE(venue.Venue());
  AIDriver* d = venue.AddDriver("KM7", 0, AIDriver::Pro);
  ASSERT_TRUE(d);
  LapWatch watch;
  for (int step = 0; step < 20000 && watch.Laps < 4; ++step) {
    venue.Step();
    watch.Watch(*d, venue.Path(), step);
    ASSERT_FALSE(CarDrive::HasNaN(*d->DrivenCar)) << step;
  }
  for (int s : watch.LapSteps) printf("lap %.2f s\n", s / 100.0);
  printf("worst excess %.2f m\n", watch.WorstExcess);
  EXPECT_GE(watch.Laps, 3);
  EXPECT_LE(watch.WorstExcess, 0.0f);
  EXPECT_EQ(watch.BothPedals, 0);
  EXPECT_EQ(watch.Reversed, 0);
}

}  // namespace
