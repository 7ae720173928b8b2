/*
 * Drives cars without a display: the constructor prepares the shared tables, then a car loads its
 * definition, starts its engine and joins the scene's list. Scripted inputs become 16-bit values
 * in the car, StepPhysics advances the list, and a car near the road's end is moved back
 * afterwards. Cars owns the cars while Scene.List holds plain pointers to the same objects, so the
 * two must change together. The hash, the finite check and the printed line only read the state.
 */
#include "test_support/car_drive.h"

#include <cmath>
#include <cstring>

#include "physics/car_tables.h"
#include "input/force_curves.h"
#include "physics/tyre_grip.h"
#include "physics/vec3_ops.h"
#include "test_support/vehicle_objects.h"

namespace {

// The register carries over from call to call, so the order of the calls counts as much as the
// bytes. Raw bytes are hashed: 0.0f and -0.0f give different results.
void HashBytes(uint64_t& h, const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    h ^= b[i];
    h *= 1099511628211ull;
  }
}

int Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return 0;
  return 1;
}

}  // namespace

CarDrive::CarDrive() {
  BuildTrigTables();
  BuildForceCurves();
  BuildTyreGripTable();
  LoadGameVehicleObjects();
}

CarDrive::~CarDrive() {
  // The list's plain pointers go first, while the cars they point to still exist.
  for (auto& car : Cars) Scene.List.Remove(car.get());
  Cars.clear();
}

Car* CarDrive::AddCar(int index, float x, float y, int autoGears) {
  auto car = std::make_unique<Car>();
  // A failed load returns before the car is listed or stored, so Scene and Cars stay as they were.
  if (!car->LoadDefinition(CarTable[index].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "KIVORA", 0, "DEFAULT", 0))
    return nullptr;
  car->SetFuelPercent(100);
  car->Position = FixedVec{FloatToFixed(x), FloatToFixed(y), FloatToFixed(1.0f)};
  car->PlaceAt(0.0f, 0, 0);
  car->AutoGears = autoGears;
  car->AutoClutch = 1;
  car->AutoCut = car->AutoBlip = 1;
  car->CarEngine.Start();
  // The pointer stays valid when Cars grows, because the vector moves the unique_ptr and not the
  // car.
  Scene.List.Add(car.get());
  Cars.push_back(std::move(car));
  return Cars.back().get();
}

void CarDrive::SetInputs(Car& car, float throttle, float brake, float steer, int shiftUp, int shiftDown) {
  uint16_t* v = car.Inputs.Values;
  // Clamps to 0..1 before scaling, so 1.2 gives 65535 and 0.5 gives 32768 (32767.5 rounded up).
  auto unit = [](float f) { return (uint16_t)std::lround(std::fmin(1.0f, std::fmax(0.0f, f)) * 65535.0f); };
  v[CarInputs::Throttle] = unit(throttle);
  v[CarInputs::Brake] = unit(brake);
  // Left is the low end: steer 1 gives 1, 0 gives the centre 32768 and -1 gives 65535. The clamp
  // below keeps a steer beyond that range from wrapping round in 16 bits.
  const long steerValue = std::lround(0x8000 + (double)-steer * 32767.0);
  v[CarInputs::Steer] = (uint16_t)std::min(65535L, std::max(0L, steerValue));
  v[CarInputs::ShiftUp] = (uint16_t)shiftUp;
  v[CarInputs::ShiftDown] = (uint16_t)shiftDown;
}

// The test world's road ends 512 m from the origin: a car that drives
// further is moved back by whole grid cells, which the flat, even road
// cannot tell apart. Positions of the contacts are kept relative to the
// car, so moving both positions keeps the car's state.
static void KeepOnTheRoad(Car& car) {
  // In 1/65536 m. The jump is twice the reach, so a car at 385 m lands at -383 m, well inside the
  // other limit, and is not sent straight back.
  const int32_t reach = 384 * 65536, jump = 768 * 65536;
  auto keep = [&](int32_t& p, int32_t& next) {
    const int32_t shift = p > reach ? -jump : p < -reach ? jump : 0;
    p += shift;
    next += shift;
  };
  keep(car.Position.x, car.NextPosition.x);
  keep(car.Position.y, car.NextPosition.y);
}

void CarDrive::Step(int frames, int framePosition) {
  for (int i = 0; i < frames; ++i) {
    StepPhysics(&Scene.List, framePosition);
    ++Scene.RaceRecord.StepCounter;
    for (auto& car : Cars) KeepOnTheRoad(*car);
  }
}

void CarDrive::Run(const DriveCommand* script, int count) {
  // Needs at least one car added before.
  Car& car = *Cars[0];
  for (int i = 0; i < count; ++i) {
    const DriveCommand& c = script[i];
    for (int s = 0; s < c.Steps; ++s) {
      // A shift held at 1 for the whole stretch would not be a single press, so steps after the
      // first send 0. A stretch of 0 steps sends no shift at all.
      SetInputs(car, c.Throttle, c.Brake, c.Steer, s == 0 ? c.ShiftUp : 0, s == 0 ? c.ShiftDown : 0);
      Step();
    }
  }
}

float CarDrive::SpeedKmh(const Car& car) const { return car.Speed * 3.6f; }

void CarDrive::Print(const Car& car, FILE* out) const {
  std::fprintf(out, "%-4s x %8.2f y %8.2f z %6.3f | %6.1f km/h gear %d->%d | %5.0f rpm clutch %.2f thr %.2f brake %.2f |",
               car.CarCode, FixedToFloatValue(car.Position.x), FixedToFloatValue(car.Position.y),
               FixedToFloatValue(car.Position.z), SpeedKmh(car), car.Gear, car.TargetGear,
               car.CarEngine.Speed * 60.0f / TwoPi, car.CarEngine.ClutchEngage, car.CarEngine.Throttle, car.Brake);
  for (int i = 0; i < car.WheelCount; ++i) std::fprintf(out, " %6.1f", car.Wheels[i].AngularVelocity);
  std::fprintf(out, "\n");
}

// Stored hashes depend on this choice and order of fields; adding, dropping or moving one changes
// them.
void CarDrive::HashCarState(uint64_t& h, const Car& car) {
  HashBytes(h, &car.Position, sizeof car.Position);
  HashBytes(h, &car.Orientation, sizeof car.Orientation);
  HashBytes(h, &car.Velocity, sizeof car.Velocity);
  HashBytes(h, &car.AngularMomentum, sizeof car.AngularMomentum);
  HashBytes(h, &car.CarEngine.Speed, sizeof(float));
  HashBytes(h, &car.CarEngine.CrankAngle, sizeof(float));
  HashBytes(h, &car.Gear, sizeof car.Gear);
  for (int i = 0; i < car.WheelCount; ++i) {
    HashBytes(h, &car.Wheels[i].AngularVelocity, sizeof(float));
    HashBytes(h, &car.Wheels[i].Compression, sizeof(float));
    HashBytes(h, &car.Wheels[i].Rotation, sizeof(float));
  }
}

uint64_t CarDrive::StateHash() const {
  uint64_t h = StateHashStart;
  for (const auto& car : Cars) HashCarState(h, *car);
  return h;
}

int CarDrive::HasNaN(const Car& car) {
  // Reads three floats starting at x, so y and z must follow it directly in memory. Position is
  // not tested, being fixed-point integers. Infinities count as well as NaN.
  if (!Finite(car.Orientation.m, 9) || !Finite(&car.Velocity.x, 3) || !Finite(&car.AngularMomentum.x, 3)) return 1;
  const Engine& e = car.CarEngine;
  const float engine[] = {e.Speed, e.CrankAngle, e.ClutchAngle, e.ClutchTorque, e.Throttle, e.TurboSpeed, e.Boost};
  if (!Finite(engine, 7)) return 1;
  for (int i = 0; i < car.WheelCount; ++i) {
    const Wheel& w = car.Wheels[i];
    const float v[] = {w.AngularVelocity, w.Compression, w.Force.x, w.Force.y, w.Force.z, w.Rotation};
    if (!Finite(v, 6)) return 1;
  }
  return 0;
}
