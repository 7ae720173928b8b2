// Prediction and collision of a body: radius objects (round posts), world objects, other
// bodies and the ground plane, and the contacts taken from the best hits.
#include "physics/physics_list.h"
#include "physics/car_step_services.h"
#include "physics/rigid_body.h"
#include "physics/vec3_ops.h"
#include "race/race.h"
#include "screens/lesson_screen.h"
#include "world/world.h"

namespace {
// Candidates beyond this number are ignored for the step.
const int MaxCandidates = 64;

template <class T>
bool Listed(T* const* items, int count, const T* item) {
  for (int i = 0; i < count; ++i)
    if (items[i] == item) return true;
  return false;
}
}  // namespace

// Turns the momentum into body axes, where the inverse inertia is constant, applies it there and
// turns the result back to world axes.
Vec3 RigidBody::AngularVelocity(const Matrix3& r) const {
  Vec3 local, scaled;
  r.TransposeTimesVec(AngularMomentum, local);
  InverseInertia.TimesVec(local, scaled);
  return Times(r, scaled);
}

// Treats each post as an upright cylinder and pushes the body out of it by impulses, which
// PrepareStep applies straight afterwards. It runs before ComputeEnds, so CollidePoint sees the
// hull ends of an earlier prediction.
void RigidBody::GatherPostImpulses(float dt) {
  const int32_t r = FloatToFixed(Radius);
  int c0, c1, r0, r1;
  if (!CurrentWorld->GetGridCells(c0, c1, r0, r1, Position.x, Position.y, r)) return;
  WorldObject* posts[MaxCandidates];
  int count = 0;
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      const CollisionCell& cell = CurrentWorld->CollisionGrid[row * World::GridSize + col];
      for (int i = 0; i < cell.RadiusCount; ++i) {
        WorldObject* post = cell.RadiusObjects[i];
        // 655 is about one centimetre in 16.16, so a byte of 50 gives 32750, just under half a
        // metre.
        const int64_t half = (int64_t)post->RadiusByte * 655;
        if (!((int64_t)post->X - half < (int64_t)Position.x + r && (int64_t)post->X + half > (int64_t)Position.x - r &&
              (int64_t)post->Y - half < (int64_t)Position.y + r && (int64_t)post->Y + half > (int64_t)Position.y - r))
          continue;
        // A post may stand in several cells, and counting it twice would double its push.
        if (Listed(posts, count, post) || count == MaxCandidates) continue;
        posts[count++] = post;
      }
    }
  }
  const FixedVec centre = AddFixed(Position, ToFixed(Times(Orientation, CentreOfMass)));
  for (int i = 0; i < count; ++i) {
    const WorldObject* post = posts[i];
    const float p = (float)post->RadiusByte * 0.01f;
    const float reach = p + Radius;
    const float hx = (float)WrapSub(centre.x, post->X) * FixedToFloat;
    const float hy = (float)WrapSub(centre.y, post->Y) * FixedToFloat;
    const float d2 = hx * hx + hy * hy;
    // Within 1 cm of the post's axis there is no usable direction to push along.
    if (!(d2 > 0.0001f)) continue;
    const float dist = std::sqrt(d2);
    const Vec3 u{hx / dist, hy / dist, 0.0f};
    HitBlock hit{};
    hit.End = centre;
    // The spoke runs from beyond the post's side of the hull to the centre of mass, so its best
    // fraction times reach is the distance from the centre to the hull's surface.
    hit.Spoke = ToFixed(u * reach);
    CollidePoint(hit);
    if (hit.Best == 0) continue;
    const Vec3& n = hit.HitNormal;
    const float nu = n.x * u.x + n.y * u.y;
    if (!(nu < 0.0f)) continue;
    const float k = -nu > 0.5f ? -nu : 0.5f;
    // Surface distance plus post radius minus the gap between centres: 2.0 + 0.1 - 2.05 leaves
    // 0.05 m when the face meets the post squarely. An oblique face raises the radius term, to
    // double at most.
    const float penetration = (float)hit.Best * FixedToFloat * reach - dist + p / k;
    if (!(penetration > 0.0f)) continue;
    const float jn = penetration * Stiffness * dt;
    const float jt = (u.x * Velocity.x + u.y * Velocity.y) * Damping * dt;
    const Vec3 j = u * jt + n * jn;
    // The normal points towards the post and u away from it; subtracting j therefore pushes the
    // body off and resists its approach.
    ImpulseSum -= j;
    AngularImpulseSum += Cross(MetresBetween(hit.HitPosition, Position), -j);
  }
}

void RigidBody::ComputeEnds() {
  const FixedVec centre = ToFixed(Times(NextOrientation, CentreOfMass));
  for (int i = 0; i < PointCount; ++i) {
    ContactPoint& point = Points[i];
    const FixedVec q = ToFixed(Times(NextOrientation, point.Local));
    point.Hit.End = AddFixed(q, NextPosition);
    point.Hit.Spoke = SubFixed(q, centre);
    // Best returns to 0, so hits of the last step cannot outrank new ones.
    point.Hit.ClearHit();
  }
}

void RigidBody::PrepareStep(float dt) {
  // A resting body keeps its old ends and normals, and other bodies can still collide with its
  // hull.
  if (!Active && !Wake) {
    for (int i = 0; i < PointCount; ++i) {
      Points[i].Hit.TouchedSurface = nullptr;
      Points[i].Hit.TouchedBody = nullptr;
    }
    return;
  }
  // Waking lasts for one step; UpdateContacts has to set it again while the contact lasts.
  Wake = 0;
  if (CurrentWorld && Active) GatherPostImpulses(dt);

  Velocity += ImpulseSum * (1.0f / Mass);
  // The angular impulses were summed about the body's origin; the cross product moves them to the
  // centre of mass.
  AngularMomentum += AngularImpulseSum - Cross(Times(Orientation, CentreOfMass), ImpulseSum);
  ImpulseSum = AngularImpulseSum = Vec3{};

  NextPosition = AddFixed(Position, ToFixed(Velocity * dt));
  const Vec3 turn = AngularVelocity(Orientation) * dt;
  const float angle = Length(turn);
  // A tiny turn is skipped, which also avoids dividing by a zero angle.
  if (angle <= 1e-5f) {
    NextOrientation = Orientation;
  } else {
    Matrix3 rotation;
    rotation.SetAxisAngle(turn * (1.0f / angle), angle);
    rotation.Multiply(Orientation, NextOrientation);
    // The turn is about the centre of mass while the position marks the origin, so the origin
    // shifts to keep the centre on its straight path.
    NextPosition = AddFixed(NextPosition, ToFixed(Times(Orientation, CentreOfMass) - Times(NextOrientation, CentreOfMass)));
  }
  StepOffset = Vec3{};
  ComputeEnds();
  for (int i = 0; i < FaceCount; ++i) Faces[i].WorldNormal = Times(NextOrientation, Faces[i].LocalNormal);
}

// Tests solids or the ground plane, then other bodies, and lets UpdateContacts turn the winners
// into contacts. A test replaces a hit only with a larger fraction, so the deepest crossing wins
// whatever the order.
void RigidBody::CollideWorld(float dt, int FramePosition) {
  if (!InWorld) return;
  if (!CurrentWorld) {
    CollideWithGroundPlane();
    UpdateContacts();
    return;
  }
  const int32_t r = FloatToFixed(Radius);
  WorldObject* solids[MaxCandidates];
  int count = 0;
  int c0, c1, r0, r1;
  if (CurrentWorld->GetGridCells(c0, c1, r0, r1, NextPosition.x, NextPosition.y, r)) {
    const int64_t x0 = (int64_t)NextPosition.x - r, x1 = (int64_t)NextPosition.x + r;
    const int64_t y0 = (int64_t)NextPosition.y - r, y1 = (int64_t)NextPosition.y + r;
    for (int row = r0; row <= r1; ++row) {
      for (int col = c0; col <= c1; ++col) {
        const CollisionCell& cell = CurrentWorld->CollisionGrid[row * World::GridSize + col];
        for (int i = 0; i < cell.SolidCount; ++i) {
          WorldObject* object = cell.Solids[i];
          if (!(object->MinX < x1 && object->MaxX > x0 && object->MinY < y1 && object->MaxY > y0)) continue;
          if (Listed(solids, count, object) || count == MaxCandidates) continue;
          solids[count++] = object;
        }
      }
    }
  }
  // The touched objects are gathered afresh on a frame's last or only step.
  if (FramePosition != 0 && CollidingCar) CarClearTouchedObjects(CollidingCar);
  // The plane z = 0 serves as ground only where no solid's bounds overlap the body's square.
  if (count == 0) {
    CollideWithGroundPlane();
  } else {
    for (int i = 0; i < count; ++i) {
      if (!solids[i]->ContainsPoint(NextPosition.x, NextPosition.y, r)) continue;
      CollideWithObject(solids[i], 1, 1, 1);
      if (FramePosition != 0 && CollidingCar) CarAddTouchedObject(CollidingCar, solids[i]);
    }
  }
  if (CurrentPhysicsList && !CatchingUp && CollideBodies) {
    const PhysicsList& list = *CurrentPhysicsList;
    for (int i = 0; i < list.Count; ++i) {
      RigidBody* other = list.Bodies[i];
      if (other == this || !other->InWorld || !(Active || other->Active)) continue;
      const Vec3 d = MetresBetween(other->NextPosition, NextPosition);
      const float reach = Radius + other->Radius;
      if (!(Dot(d, d) < reach * reach)) continue;
      // Either body's box can rule the pair out. Only this body's points are tested here; the
      // other's points get their turn in its own CollideWorld.
      if (TestBodyContact(other) && other->TestBodyContact(this))
        CollideWithBody(other, SubFixed(other->NextPosition, NextPosition));
    }
  }
  UpdateContacts();
}

void RigidBody::CollideWithObject(WorldObject* object, int upper, int lowerPlusY, int lowerMinusY) {
  for (int i = 0; i < PointCount; ++i) {
    ContactPoint& point = Points[i];
    // Points above the centre of mass obey upper, and the rest are split by side of the body; a
    // zero flag leaves its group untested.
    const int flag = point.Local.z > CentreOfMass.z ? upper : (point.Local.y <= 0.0f ? lowerMinusY : lowerPlusY);
    if (flag) object->Collide(point.Hit.End, point.Hit.Spoke, point.Hit, nullptr, nullptr, nullptr, nullptr);
  }
}

void RigidBody::CollideWithBody(RigidBody* other, const FixedVec& d) {
  // Only spokes that lean towards the other body can enter its hull from this side.
  for (int i = 0; i < PointCount; ++i)
    if (FixedDotWide(Points[i].Hit.Spoke, d) > 0) other->CollidePoint(Points[i].Hit);
}

void RigidBody::CollideWithGroundPlane() {
  for (int i = 0; i < PointCount; ++i) ContactPoint::HitGroundPlane(Points[i].Hit);
}

// The 16.16 fraction a / b for |a| < |b|, truncated.
static int32_t FixedFraction(int32_t a, int32_t b) { return (int32_t)(((int64_t)a * 65536) / b); }

void ContactPoint::HitGroundPlane(HitBlock& hit) {
  // The centre must lie above the plane and the point below it. A spoke dropping 0.5 m with its
  // end 0.1 m under the plane gives one fifth, about 13107.
  if (!(hit.Spoke.z < -64 && hit.End.z < 0 && hit.Spoke.z < hit.End.z)) return;
  const int32_t f = FixedFraction(hit.End.z, hit.Spoke.z);
  if (f <= hit.Best) return;
  hit.HitPosition = FixedVec{hit.End.x, hit.End.y, 0};
  hit.HitNormal = Vec3{0.0f, 0.0f, 1.0f};
  hit.TouchedSurface = nullptr;
  hit.TouchedBody = nullptr;
  hit.Best = f;
}

// The 16.16 cross product with 64-bit products, each difference shifted once.
static FixedVec FixedCross(const FixedVec& a, const FixedVec& b) {
  auto term = [](int32_t p, int32_t q, int32_t r, int32_t s) {
    // The subtraction is unsigned so that an overflow wraps instead of being undefined.
    return (int32_t)(uint32_t)(uint64_t)((int64_t)((uint64_t)((int64_t)p * q) - (uint64_t)((int64_t)r * s)) >> 16);
  };
  return FixedVec{term(a.y, b.z, a.z, b.y), term(a.z, b.x, a.x, b.z), term(a.x, b.y, a.y, b.x)};
}

void RigidBody::CollidePoint(HitBlock& hit) {
  for (int i = 0; i < FaceCount; ++i) {
    const HullFace& face = Faces[i];
    const FixedVec n = ToFixed(face.WorldNormal);
    const FixedVec& a = face.Corners[0]->Hit.End;
    const int32_t b = FixedDot(hit.Spoke, n);
    // Demands a spoke that runs clearly against the normal, which also keeps the divisor of
    // FixedFraction from being zero.
    if (!(b < -64)) continue;
    const int32_t o = FixedDot(SubFixed(hit.End, a), n);
    // The spoke has to start in front of the face and end behind it.
    if (!(o < 0 && b < o)) continue;
    const int32_t f = FixedFraction(o, b);
    if (f <= hit.Best) continue;
    const FixedVec p{WrapSub(hit.End.x, FixedMul(f, hit.Spoke.x)), WrapSub(hit.End.y, FixedMul(f, hit.Spoke.y)),
                     WrapSub(hit.End.z, FixedMul(f, hit.Spoke.z))};
    bool inside = true;
    for (int e = 0; e < 3 && inside; ++e) {
      const FixedVec& c0 = face.Corners[e]->Hit.End;
      const FixedVec& c1 = face.Corners[(e + 1) % 3]->Hit.End;
      // The crossing must lie on the inner side of all three edges, so corners must run
      // anticlockwise as seen from the normal's side. A crossing exactly on an edge is rejected.
      inside = FixedDot(FixedCross(SubFixed(c1, c0), SubFixed(p, c0)), n) > 0;
    }
    if (!inside) continue;
    hit.HitPosition = p;
    hit.HitNormal = face.WorldNormal;
    hit.TouchedSurface = nullptr;
    hit.TouchedBody = this;
    hit.Best = f;
  }
}

// Answers 0 only when the other body's origin and all its points lie beyond one same side of this
// body's box, seen along its x and y axes; height is ignored.
int RigidBody::TestBodyContact(RigidBody* other) {
  const Vec3 xAxis{Orientation.m[0], Orientation.m[3], Orientation.m[6]};
  const Vec3 yAxis{Orientation.m[1], Orientation.m[4], Orientation.m[7]};
  auto beyond = [&](const FixedVec& p) {
    const Vec3 rel = MetresBetween(p, NextPosition);
    const float x = Dot(rel, xAxis), y = Dot(rel, yAxis);
    return (y > Bounds[0] ? 1 : 0) | (y < Bounds[1] ? 2 : 0) | (x > Bounds[2] ? 4 : 0) | (x < Bounds[3] ? 8 : 0);
  };
  int flags = beyond(other->NextPosition);
  if (!flags) return 1;
  for (int i = 0; i < other->PointCount; ++i) {
    // The intersection keeps sides common to all points: one beyond the largest y (1) and one
    // beyond the largest x (4) leave 0, so the pair goes on to the exact test.
    flags &= beyond(other->Points[i].Hit.End);
    if (!flags) return 1;
  }
  return 0;
}

void RigidBody::UpdateContacts() {
  int counted = 0;
  for (int i = 0; i < PointCount; ++i) {
    ContactPoint& point = Points[i];
    if (point.Hit.Best == 0) {
      point.Contact = 0;
      continue;
    }
    // A point already pressing hands its last contact on as the previous one, between which and
    // the new one BlendSubContacts blends.
    if (point.Phase != 0) {
      point.PreviousContact = point.CurrentContact;
      point.PreviousNormal = point.CurrentNormal;
    }
    point.CurrentContact = MetresBetween(point.Hit.HitPosition, Position);
    point.CurrentNormal = point.Hit.HitNormal;
    if (point.Phase == 0) {
      // A new contact has no history, so both ends of the blend start equal and no stale position
      // enters it.
      point.PreviousContact = point.CurrentContact;
      point.PreviousNormal = point.CurrentNormal;
    }
    point.PreviousFactor = point.CurrentFactor;
    point.CurrentFactor = 1.0f;

    RigidBody* other = point.Hit.TouchedBody;
    const SurfaceRecord* surface = point.Hit.TouchedSurface;
    point.Contact = 1;
    if (other) {
      if (Active || other->Active) {
        // Makes PrepareStep predict the body next step even if it is not active.
        if (CollideBodies) Wake = 1;
        if (other->CollideBodies) {
          other->Wake = 1;
          if (LessonCar && CollidingCar && other->GetKind() == 1 && (other == LessonCar || CollidingCar == LessonCar))
            LessonScreen::NotifyHit();
        }
      }
    } else if (surface) {
      // The surface's lowest flag bit turns contact 1 into 2.
      point.Contact = (uint8_t)(1 + (surface->Flags & 1));
      if (surface->Kind == 6 || surface->Kind == 10) ++counted;
    }
  }
  // It takes at least three points on surfaces of kind 6 or 10 in the same step to invalidate a
  // hot lap.
  if (counted > 2 && CurrentRace && CurrentRace->HotLapMode) CurrentRace->InvalidateHotLap(1);
}
