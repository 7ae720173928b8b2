// The car's parts of collision and contact: the wheels' tread and edge probes
// beside the body's contact points, the step's preparation and the motion.
#include <algorithm>
#include <cmath>

#include "net/online_session.h"
#include "physics/car.h"
#include "physics/physics_list.h"
#include "physics/tyre_grip.h"
#include "physics/vec3_ops.h"
#include "race/race.h"
#include "world/world.h"
#include "world/world_object.h"

namespace {

// How far below the tyre's bottom the tread probe reaches (16.16): the tread
// finds the ground while the wheel hangs up to this much above it.
const int32_t TreadReach = 0x8000;

FixedVec Scaled(const Vec3& v, float s) { return ToFixed(v * s); }

// Moves the current contact into the previous one before storing the new hit. On first touch both
// are made equal, so the contact does not seem to have jumped during the step. The factor is only
// handed on here: callers must set CurrentFactor after this call, or PreviousFactor would receive
// the new value.
void UpdateProbe(WheelProbe& probe, uint8_t wasTouching, const FixedVec& position) {
  if (wasTouching) {
    probe.PreviousContact = probe.CurrentContact;
    probe.PreviousNormal = probe.CurrentNormal;
  }
  probe.CurrentContact = MetresBetween(probe.Hit.HitPosition, position);
  probe.CurrentNormal = probe.Hit.HitNormal;
  if (!wasTouching) {
    probe.PreviousContact = probe.CurrentContact;
    probe.PreviousNormal = probe.CurrentNormal;
  }
  probe.PreviousFactor = probe.CurrentFactor;
}

}  // namespace

// Places the wheel probes for the coming step and clears their hits, so it must run before the
// collision calls that fill them and before UpdateContacts, which reads them.
void Car::PrepareStep(float dt) {
  if (!InWorld) return;
  // Dents are applied before the mass properties and the body's own preparation, so both work on
  // the dented car.
  if (PendingDamage) {
    PendingDamage = 0;
    ApplyDents();
  }
  if (!RemoteCar) ComputeMassProperties();
  RigidBody::PrepareStep(dt);
  // The third column of the orientation is the car's up axis; negated, it is the direction the
  // tread probes look in.
  const Vec3 down{-NextOrientation.m[2], -NextOrientation.m[5], -NextOrientation.m[8]};
  const FixedVec down16 = ToFixed(down);
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    const Axle& axle = Axles[w.AxleIndex ? 1 : 0];
    const FixedVec hub = AddFixed(NextPosition, ToFixed(Times(NextOrientation, w.HubPoint)));
    Matrix3 steer{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, turned;
    if (w.Steer != 0.0f) steer.SetAxisAngle(w.KingpinAxis, w.Steer);
    NextOrientation.Multiply(steer, turned);
    // The product needs 64 bits: a down component of 1.0 is 65536, and times 0x8000 that is 2^31,
    // one more than int32_t holds. Shifted back it is 0x8000, half a metre.
    const FixedVec reach{(int32_t)(((int64_t)down16.x * TreadReach) >> 16), (int32_t)(((int64_t)down16.y * TreadReach) >> 16),
                         (int32_t)(((int64_t)down16.z * TreadReach) >> 16)};
    w.TreadHit.Hit.ClearHit();
    w.TreadHit.Hit.End = AddFixed(AddFixed(hub, ToFixed(Times(turned, w.ContactOffset))), reach);
    w.TreadHit.Hit.Spoke = down16;
    // A wheel with Side zero has no edge probe, and every later use of EdgeHit for collision makes
    // the same test.
    if (w.Side != 0.0f) {
      const Vec3 e = Times(NextOrientation, w.SpinAxis);
      w.EdgeHit.Hit.ClearHit();
      w.EdgeHit.Hit.End = AddFixed(hub, Scaled(e, (axle.TyreWidth * 0.5f + axle.HubOffset) * w.Side));
      w.EdgeHit.Hit.Spoke = Scaled(e, w.Side);
    }
  }
  AirVelocity = CurrentWorld ? Vec3{CurrentWorld->Wind[0], CurrentWorld->Wind[1], CurrentWorld->Wind[2]} : Vec3{};
  for (AeroElement& a : Aero) a.ForceSums[0] = AirVelocity.x, a.ForceSums[1] = AirVelocity.y, a.ForceSums[2] = AirVelocity.z;
  SlipstreamTotal = 0.0f;
  // While catching up, the slipstream shape below keeps its earlier values.
  if (CatchingUp) return;
  SlipVelocity = Velocity;
  SlipDirection = AirVelocity - Velocity;
  const float q = Dot(SlipDirection, SlipDirection);
  // This is a relative air speed under 0.01, where dividing by the length would be meaningless or
  // a division by zero.
  if (q < 0.0001f) {
    SlipDirection = Vec3{};
    SlipHalfWidth = SlipLength = SlipFront = 0.0f;
  } else {
    const float len = std::sqrt(q);
    SlipDirection = SlipDirection * (1.0f / len);
    SlipHalfWidth = Radius;
    // The wake grows with air speed: at 50 it reaches 12 beyond the radius.
    SlipLength = len * 0.24f + Radius;
    SlipFront = -Radius;
  }
}

// Decides which body points are tested before the wheel probes. In a single step an upright car in
// road lanes 1 to 6 rests on its wheels, so its body is tested only at an end whose suspension is
// broken or fully compressed. A car on its roof tests the body alone. The limit 0.7071 is the
// cosine of 45 degrees.
void Car::CollideWithObject(WorldObject* object, int upper, int lowerPlusY, int lowerMinusY) {
  int edges = 1, wheels = 1;
  const float u = Orientation.m[8];
  if (SingleStep) {
    if (u > 0.7071f && RoadLane >= 1 && RoadLane <= 6) {
      int sides = 0;  // bit 0 rear, bit 1 front
      for (int i = 0; i < WheelCount; ++i)
        if (Wheels[i].DamageState[DamageSuspension] == 3 || Wheels[i].Compression >= Wheels[i].MaxTravel)
          sides |= Wheels[i].AxleIndex ? 2 : 1;
      if (sides) {
        RigidBody::CollideWithObject(object, 0, sides & 2 ? lowerPlusY : 0, sides & 1 ? lowerMinusY : 0);
      } else {
        edges = 0;
      }
    } else if (u < -0.7071f) {
      RigidBody::CollideWithObject(object, upper, lowerPlusY, lowerMinusY);
      wheels = 0;
    } else {
      RigidBody::CollideWithObject(object, upper, lowerPlusY, lowerMinusY);
    }
  } else {
    RigidBody::CollideWithObject(object, upper, lowerPlusY, lowerMinusY);
  }
  if (!wheels) return;
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    // The timer runs down by distance travelled, not time; StepDistance comes from the last
    // ApplyMotion.
    w.ObjectTimer -= StepDistance;
    if (w.ObjectTimer < 0) w.ObjectTimer = 0;
    object->Collide(w.TreadHit.Hit.End, w.TreadHit.Hit.Spoke, w.TreadHit.Hit, &w.TreadHit.Hit, &w.TouchedObject,
                    &w.ObjectTimer, &w.ObjectValue);
    if (edges && w.Side != 0.0f)
      object->Collide(w.EdgeHit.Hit.End, w.EdgeHit.Hit.Spoke, w.EdgeHit.Hit, nullptr, nullptr, nullptr, nullptr);
  }
}

void Car::CollideWithBody(RigidBody* other, const FixedVec& d) {
  RigidBody::CollideWithBody(other, d);
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    // Against a body with CollideBodies set, the tread probe is tested only if it has found
    // nothing yet.
    if (!(other->CollideBodies && w.TreadHit.Hit.Best != 0)) other->CollidePoint(w.TreadHit.Hit);
    // The edge probe counts only when it points along d, so the wheel's other side is skipped.
    if (w.Side != 0.0f && FixedDotWide(w.EdgeHit.Hit.Spoke, d) > 0) other->CollidePoint(w.EdgeHit.Hit);
  }
}

void Car::CollideWithGroundPlane() {
  RigidBody::CollideWithGroundPlane();
  for (int i = 0; i < WheelCount; ++i) {
    ContactPoint::HitGroundPlane(Wheels[i].TreadHit.Hit);
    if (Wheels[i].Side != 0.0f) ContactPoint::HitGroundPlane(Wheels[i].EdgeHit.Hit);
  }
}

void Car::UpdateContacts() {
  RigidBody::UpdateContacts();
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    const Axle& axle = Axles[w.AxleIndex ? 1 : 0];
    // Best stays zero when no collision call found a hit; the stored contact is then left
    // untouched.
    if (w.TreadHit.Hit.Best == 0) {
      w.OnGround = 0;
    } else {
      const SurfaceRecord* surface = w.TreadHit.Hit.TouchedSurface;
      w.SurfaceKind = surface ? surface->Kind : 13;
      UpdateProbe(w.TreadHit, w.Touching, Position);
      // The unsigned comparison catches negative kinds as well as large ones, and both read the
      // table as kind 13.
      const int kind = (unsigned)w.SurfaceKind < (unsigned)SurfaceKindCount ? w.SurfaceKind : 13;
      const int type = (unsigned)axle.TyreType < (unsigned)TyreTypeCount ? axle.TyreType : 0;
      w.TreadHit.CurrentFactor = TyreGripTable[type][kind];
      w.OnGround = 1;
    }
    if (w.Side == 0.0f) continue;
    if (w.EdgeHit.Hit.Best == 0) {
      w.RimHitPresent = 0;
    } else {
      UpdateProbe(w.EdgeHit, w.RimTouching, Position);
      w.EdgeHit.CurrentFactor = 1.0f;
      RigidBody* body = w.EdgeHit.Hit.TouchedBody;
      if (body && body->CollideBodies) body->Wake = 1;
      const SurfaceRecord* surface = w.EdgeHit.Hit.TouchedSurface;
      // The value is 2 only for a surface with flag bit 0 set and no body; any other hit gives 1.
      w.RimHitPresent = (uint8_t)(body ? 1 : surface ? 1 + (surface->Flags & 1) : 1);
    }
  }
}

void Car::ApplyMotion() {
  if (RemovedFromRace) return;
  const float d = Length(StepOffset);
  StepDistance = FloatToFixed(d);
  if (!RemoteCar) {
    if (!RaceStartFlag) LapDistance += d;
    OdometerDistance = WrapAdd(OdometerDistance, StepDistance);
    OdometerFuel = WrapAdd(OdometerFuel, FloatToFixed(StepFuel * 100.0f));
    // These limits lie just below 2048 and 192 in 16.16, the most one packet carries, so a report
    // goes out as soon as either is full.
    if (OdometerDistance > 0x7FFFFFF || OdometerFuel > 0xBFFFFF) ReportOdometer();
  }
  RigidBody::ApplyMotion();
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    // Contact points are kept relative to the car's position, so they move back by the step to
    // stay fixed in the world. CurrentContact must follow too, since UpdateProbe later hands it on
    // as the previous contact.
    w.LastContact -= StepOffset;
    w.Anchor -= StepOffset;
    w.ContactPoint -= StepOffset;
    w.EdgeAnchor -= StepOffset;
    w.TreadHit.CurrentContact -= StepOffset;
    w.EdgeHit.CurrentContact -= StepOffset;
  }
}

// Packet 48 with at most 2048 m and 192 fuel units; what is sent leaves the
// counts, the rest waits for the next report.
void Car::ReportOdometer() {
  // A negative or far too large count is discarded rather than reported.
  if (OdometerDistance > 0xFFFFFFF || OdometerDistance < 0) OdometerDistance = 0;
  if (OdometerFuel > 0x17FFFFF || OdometerFuel < 0) OdometerFuel = 0;
  const int fuel = std::min(OdometerFuel >> 16, 192);
  const int metres = std::min(OdometerDistance >> 16, 2048);
  // Only whole units leave: from 2050.5 m, 2048 are taken and 2.5 stay.
  OdometerFuel -= fuel << 16;
  OdometerDistance -= metres << 16;
  const uint8_t packet[4] = {48, (uint8_t)fuel, (uint8_t)metres, (uint8_t)(metres >> 8)};
  const RacePlayer* slot = FindRaceSlot();
  if (OdometerReports && OnlineMode == ONLINE_GUEST && slot && !slot->Driver) SendPacketToHost(packet, 4);
}

void Car::AddTouchedObject(WorldObject* object) {
  if (TouchedObjectCount >= MaxTouchedObjects || object->Exclusion) return;
  // Objects that lie wholly above the car's bounding sphere are left out; 64 bits keep the sum
  // from overflowing.
  if ((int64_t)object->LowestZ < (int64_t)NextPosition.z + std::lround(Radius * 65536.0f))
    TouchedObjects[TouchedObjectCount++] = object;
}
