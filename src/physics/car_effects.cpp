// Tyre smoke, dust and skid marks, laid by the car step once per step and
// wheel.
#include "physics/car_effects.h"

#include <algorithm>
#include <cmath>

#include "graphics/particles.h"
#include "graphics/skid_marks.h"
#include "physics/car.h"
#include "physics/tyre_capacities.h"
#include "physics/tyre_tables.h"
#include "physics/vec3_ops.h"
#include "race/path_follower.h"
#include "world/world_object.h"

int SkidMarkDetail = 0;
float ParticleDensity = 1.0f;

namespace {

// Dust takes the colour of loose ground; surfaces carry no colour of their own.
const Colour4 kDustColour{96, 80, 56, 0};

// Doubles the channels, stopping at 255 so that a bright colour does not wrap to a dark one.
Colour4 Doubled(const Colour4& c, int alpha) {
  auto twice = [](int v) { return (uint8_t)std::min(255, v * 2); };
  return Colour4{twice(c.R), twice(c.G), twice(c.B), (uint8_t)std::clamp(alpha, 0, 255)};
}

const Axle& AxleOf(const Car& car, const Wheel& w) { return car.Axles[w.AxleIndex ? 1 : 0]; }

void LaySkidMark(Car& car, Wheel& w, int node) {
  const Axle& axle = AxleOf(car, w);
  const float peak = w.PeakSlip > 0.0f ? w.PeakSlip : 1.0f;
  const float weight = car.Mass * 9.81f;
  // Grows once the slip passes 1.2 times its peak, scaled by the wheel's share of the car's
  // weight. At twice the peak slip with a quarter of the weight it is 0.8 x 0.25 = 0.2, above the
  // 0.0625 needed for a mark.
  const float I = std::min(1.0f, w.SlipShown / peak - 1.2f) * (weight > 0.0f ? w.Load / weight : 0.0f);
  const int lays = SkidMarkDetail <= 1 && I > 0.0625f && node >= 0 && !w.TreadHit.Hit.TouchedBody &&
                   w.ContactWidth > 0.0f && SurfaceOfKind(w.SurfaceKind).Marks;
  if (!lays) {
    // Ends the strip, so the next mark starts a new one and is not joined to this point.
    w.SkidIndex = -1;
    car.SkidMarking[&w - car.Wheels] = 0;
    return;
  }
  FixedVec point = car.Position;
  const FixedVec contact = ToFixed(w.ContactPoint);
  point.x = WrapAdd(point.x, contact.x);
  point.y = WrapAdd(point.y, contact.y);
  point.z = WrapAdd(point.z, WrapAdd(contact.z, 0x400));
  uint8_t& marking = car.SkidMarking[&w - car.Wheels];
  const float moved = FixedDistanceMetres(point, w.SkidPoint);
  // The first step of a strip only stores its point. After that a piece is laid if the contact
  // moved over 2 cm but not implausibly far: with Speed at 30 the limit is 0.7 m.
  if (marking && moved > 0.02f && moved < car.Speed * 0.01f + 0.4f) {
    const float speed = Length(car.Velocity);
    const Vec3 travel = speed > 0.001f ? car.Velocity * (1.0f / speed) : w.RollDirection;
    const Vec3 spin = Times(car.Orientation, w.SpinAxis);
    // 0 when the car travels across the spin axis, 1 when it slides along it; it blends the width
    // from ContactWidth to TreadWidth.
    const float across = std::fabs(Dot(travel, spin));
    const float width = (across * axle.TreadWidth + (1.0f - across) * w.ContactWidth) * 0.6f;
    const FixedVec side = ToFixed(Cross(travel, w.TreadHit.SubNormal) * width);
    const FixedVec a{WrapAdd(point.x, side.x), WrapAdd(point.y, side.y), WrapAdd(point.z, side.z)};
    const FixedVec b{WrapSub(point.x, side.x), WrapSub(point.y, side.y), WrapSub(point.z, side.z)};
    w.SkidIndex = AddSkidMark(a, b, I, w.SkidIndex, (uint16_t)node);
  }
  marking = 1;
  w.SkidPoint = point;
}

void ThrowParticle(Car& car, int index) {
  Wheel& w = car.Wheels[index];
  if (!w.Touching) return;
  const float T = ContactSliceTemperature(car, index);
  const float threshold = 2.0f * CompoundOfType(AxleOf(car, w).TyreType).Optimum;
  Colour4 colour;
  int32_t size;
  if (threshold > 0.0f && T > threshold) {
    // The opacity rises from 0 at the threshold: 1.2 times the threshold gives 51, and about 1.5
    // times reaches the cap of 128.
    colour = Doubled(Grey, (int)std::min(128.0f, T * 255.0f / threshold - 255.0f));
    size = 6554;  // 0.1 m
  } else {
    const SurfaceRecord* surface = w.TreadHit.Hit.TouchedSurface;
    if (!surface || !(surface->Flags & 1) || !(w.SlipShown > w.PeakSlip)) return;
    colour = Doubled(kDustColour, 255);
    size = 65536;
  }
  // Density 1 gives a particle every 4 qualifying steps, density 2 every 2. The lower bound of
  // 0.01 prevents a division by zero.
  const int interval = std::max(1, (int)std::lround(4.0f / std::max(ParticleDensity, 0.01f)));
  int32_t& counter = car.SmokeCounter[index];
  if (++counter < interval) return;
  // Normally counter equals interval here, which gives 600. If the density was raised meanwhile,
  // counter can be larger and the particle lasts longer.
  const int32_t lifetime = 2400 * counter / (4 * interval);
  counter = 0;
  FixedVec at = car.Position;
  const FixedVec contact = ToFixed(w.ContactPoint);
  at.x = WrapAdd(at.x, contact.x), at.y = WrapAdd(at.y, contact.y), at.z = WrapAdd(at.z, contact.z);
  // The tread throws the particle back along its direction by part of its
  // slip speed.
  const Vec3 ground = car.Velocity + Cross(car.AngularVelocity, w.ContactPoint);
  const float tread = w.AngularVelocity * AxleOf(car, w).Radius;
  // Positive when the tread runs faster than the ground passes, as in wheelspin: a slip of 8 m/s
  // takes 2 m/s off the particle along the rolling direction.
  const float slip = tread - Dot(ground, w.RollDirection);
  const Vec3 v = ground - w.RollDirection * (slip * 0.25f);
  AddParticle(at, ToFixed(v), size, size * 4, colour, lifetime);
}

}  // namespace

// Returns the hottest of the three lanes in degrees Celsius. Lanes without capacity are skipped to
// avoid dividing by zero, and if none has any, the result is absolute zero. A remote car uses
// segment 0 whatever its wheel rotation.
float ContactSliceTemperature(const Car& car, int wheel) {
  const Wheel& w = car.Wheels[wheel];
  const Axle& axle = AxleOf(car, w);
  const TyreSegment& s = w.Segments[car.RemoteCar ? 0 : TreadSliceIndex(w.Rotation)];
  float hottest = -273.15f;
  for (int lane = 0; lane < 3; ++lane) {
    const float capacity = TreadCapacity(s.Depth[lane], axle);
    if (capacity > 0.0f) hottest = std::max(hottest, s.TreadHeat[lane] / capacity - 273.15f);
  }
  return hottest;
}

void Car::StepTyreEffects() {
  // Without a follower the node is -1, which stops skid marks but not particles.
  const int node = Follower ? Follower->Node : -1;
  for (int i = 0; i < WheelCount && i < MaxWheels; ++i) {
    LaySkidMark(*this, Wheels[i], node);
    ThrowParticle(*this, i);
  }
}
