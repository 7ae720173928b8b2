// Computer drivers on a generated venue headless: the cars on the physics
// step of the driving harness, each with its driver stepped before it.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/car_tables.h"
#include "race/ai_driver.h"
#include "test_support/car_drive.h"
#include "world/venue_fixture.h"

class VenueDrivers {
 public:
  VenueDrivers(const char* venue, int config, int reversed) {
    world_ = LoadGameVenue(venue, config, reversed, 0);
    if (!world_) return;
    CurrentWorld = world_.get();
    world_->InitWind(0, 0, 0, 0);  // practice: green at once
    saved_ = HasGameSession;
    HasGameSession = [] { return true; };
  }
  ~VenueDrivers() {
    if (!world_) return;
    Drivers.clear();
    for (auto& c : Drive.Cars) Drive.Scene.List.Remove(c.get());
    Drive.Cars.clear();
    HasGameSession = saved_;
    CurrentWorld = &Drive.Scene.Flat->Track;
  }
  World* Venue() const { return world_.get(); }
  TrackPath& Path() const { return *world_->DrivingPath; }

  // A car of the code on grid place `place` with its driver.
  AIDriver* AddDriver(const char* code, int place, int skill) {
    FixedVec slot;
    float heading;
    world_->GetStartPosition(&slot, &heading, place);
    Car* car = Drive.AddCar(FindCarCode(code), slot.x / 65536.0f, slot.y / 65536.0f);
    if (!car) return nullptr;
    car->PlaceAt(heading, 0, 1);
    car->CarEngine.Start();
    Drivers.emplace_back(new AIDriver(skill));
    AIDriver* driver = Drivers.back().get();
    driver->DrivenCar = car;
    driver->Reset();
    return driver;
  }
  // One step: every driver, then the physics.
  void Step() {
    for (auto& d : Drivers) d->Step(0.01f);
    Drive.Step();
  }

  CarDrive Drive;
  std::vector<std::unique_ptr<AIDriver>> Drivers;

 private:
  std::unique_ptr<World> world_;
  bool (*saved_)() = nullptr;
};
