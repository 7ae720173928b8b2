// A received car state applied to a remote car, then a few steps of it on the
// ground plane: the first 68 bytes are the record, the next byte how many
// steps late it is (0..15). The car's motion stays finite whatever it says.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "frame/fixed_point.h"
#include "fuzz_support.h"
#include "physics/car.h"
#include "physics/pos_packet.h"
#include "input/force_curves.h"
#include "physics/tyre_grip.h"

namespace {

int Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int ready = (BuildTrigTables(), BuildForceCurves(), BuildTyreGripTable(), 1);
  (void)ready;
  if (size < PosPacketSize + 1) return 0;
  Car car;
  if (!car.LoadDefinition("VN GT", 0, 0, 0, nullptr, 0, nullptr, 0, "FUZZ", 0, "DEFAULT", 0)) return 0;
  car.RemoteCar = 1;
  car.StepCount = 200;
  const int before = car.LastStateStep;
  car.ApplyStateRecord(data, car.StepCount - (data[PosPacketSize] & 15), 1);
  // A record that is not usable leaves no trace.
  if (!PosPacketUsable(data)) FUZZ_CHECK(car.LastStateStep == before);
  for (int s = 0; s < 3; ++s) {
    car.PrepareStep(0.01f);
    car.CollideWorld(0.01f, 0);
    car.Step(0.01f, -9.81f);
    ++car.StepCount;
  }
  FUZZ_CHECK(Finite(car.Velocity) && Finite(car.AngularMomentum) && Finite(car.AngularVelocity));
  for (float v : car.Orientation.m) FUZZ_CHECK(std::isfinite(v));
  return 0;
}
