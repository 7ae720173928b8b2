// A headless driving harness: one or more built-in cars on the flat test
// world's road (surface kind 0; the test world's start lights are green),
// driven by scripted CarInputs and stepped by the physics step, with the
// vehicle objects of the built game data loaded (their markers place the
// wings and the undertray; test_support/vehicle_objects.h). Prints and
// hashes the car state for the tests, the benchmark and later the computer
// drivers' tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "physics/car.h"
#include "test_support/physics_scene.h"

// What a script asks of a car for a stretch of steps.
struct DriveCommand {
  int Steps;
  float Throttle, Brake, Steer;  // 0..1, 0..1, -1 (full right) .. 1 (full left)
  int ShiftUp, ShiftDown;        // pressed for the first step of the stretch
};

class CarDrive {
 public:
  // Sets up the friction curves, grip table and trigonometry once.
  CarDrive();
  ~CarDrive();
  CarDrive(const CarDrive&) = delete;
  CarDrive& operator=(const CarDrive&) = delete;

  // Loads car table entry `index` with built-in setup 0, full tank, placed at
  // (x, y) metres facing +y (heading 0), engine started; listed for the
  // physics step. Null when the definition does not load.
  Car* AddCar(int index, float x = 0.0f, float y = 0.0f, int autoGears = 1);

  // Sets the pedal and steering inputs of a car (presses are events); steer
  // +1 is full left (a positive steering angle), -1 full right.
  static void SetInputs(Car& car, float throttle, float brake, float steer, int shiftUp = 0, int shiftDown = 0);
  // One physics step of every car; FramePosition as StepPhysics takes it.
  void Step(int frames = 1, int framePosition = 2);
  // Runs the script on car 0 (the others keep their inputs).
  void Run(const DriveCommand* script, int count);

  float SpeedKmh(const Car& car) const;
  // Position, speed, gear, engine speed, clutch, throttle and the wheels'
  // spins as one line.
  void Print(const Car& car, FILE* out) const;
  // FNV-1a over every car's position, orientation, velocity, momentum,
  // engine and wheel state.
  uint64_t StateHash() const;
  // Folds one car's state into an FNV-1a register (starting at StateHashStart).
  static void HashCarState(uint64_t& h, const Car& car);
  static constexpr uint64_t StateHashStart = 1469598103934665603ull;
  // 1 when any float of the car's state is not finite.
  static int HasNaN(const Car& car);

  PhysicsScene Scene;
  std::vector<std::unique_ptr<Car>> Cars;
};
