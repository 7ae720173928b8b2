// The base integrator of movable objects and limbs: twenty sub-steps of
// contact forces, air drag and gravity, and the rest rule of owned bodies.
#include "physics/rigid_body.h"
#include "physics/vec3_ops.h"
#include "race/race.h"
#include "world/world.h"

// Advances a body through one step by cutting it into twenty sub-steps, each of which moves and
// turns it, blends its contact planes, solves spring and damper forces at its points, then
// integrates force and torque. Motion gathers in StepOffset while Position stays fixed, so contact
// points and anchors are held relative to Position until the end of the step. The order matters:
// contacts need the new pose and blended planes, and the force sum reads the Phase and Anchor they
// leave.
void RigidBody::IntegrateRotation(float h, Vec3& omegaOut) {
  StepOffset += Velocity * h;
  omegaOut = AngularVelocity(Orientation);
  const Vec3 turn = omegaOut * h;
  const float angle = Length(turn);
  // Every turn is applied, however small: skipping turns below 1e-5 rad per
  // sub-step would hold a body turning slower than 0.02 rad/s still while its
  // angular momentum grew (a car's slow yaw went unresisted by its tyres).
  if (angle > 1e-30f) {
    Matrix3 rotation, turned;
    rotation.SetAxisAngle(turn * (1.0f / angle), angle);
    rotation.Multiply(Orientation, turned);
    // The turn is about the centre of mass, so the body's origin shifts by whatever keeps that
    // centre in place.
    StepOffset += Times(Orientation, CentreOfMass) - Times(turned, CentreOfMass);
    Orientation = turned;
  }
}

void RigidBody::SolveContacts(float h, int last) {
  for (int i = 0; i < PointCount; ++i) {
    ContactPoint& point = Points[i];
    point.Sliding = 0;
    // The last sub-step goes on even without contact, so that Anchor is left at the point's
    // present place for the next step.
    if (point.Contact == 0 && !last) {
      point.Force = Vec3{};
      point.Depth = 0.0f;
      point.Phase = 0;
      continue;
    }
    const Vec3 p = Times(Orientation, point.Local) + StepOffset;
    const Vec3& n = point.SubNormal;
    const float d = Dot(point.SubContact - p, n);
    if (point.Contact == 0 || d <= 0.0f) {
      point.Force = Vec3{};
      point.Depth = 0.0f;
      point.Anchor = p;
      point.Phase = 0;
      continue;
    }
    const Vec3 q = p + n * d;
    RigidBody* other = point.Hit.TouchedBody;
    float k = Stiffness, b = Damping;
    if (other) {
      if (other->Stiffness < k) k = other->Stiffness;
      if (other->Damping < b) b = other->Damping;
    }
    // Friction is a spring from the anchor, where the point last stuck, to its present place on
    // the surface.
    Vec3 t = (point.Anchor - q) * k;
    float rate = (d - point.Depth) / h;
    rate = rate < -4.0f ? -4.0f : (rate > 4.0f ? 4.0f : rate);
    const float previousDepth = point.Depth;
    point.Depth = d;
    const float normal = k * d + rate * b;
    point.Force = n * normal;
    const float limit = point.SubFactor * Friction * normal;
    const float limit2 = limit * limit;
    if (limit2 < 0.0001f) {
      t = Vec3{};
      point.Anchor = q;
    } else if (Dot(t, t) > limit2) {
      t = t * (limit / Length(t));
      // The anchor is dragged along until the spring gives just the limit: with k 10000 and limit
      // 200 it trails q by 0.02.
      point.Anchor = q + t * (1.0f / k);
      point.Sliding = 1;
    }
    point.Force += t;
    if (other) {
      const Vec3 impulse = point.Force * h;
      other->ImpulseSum -= impulse;
      other->AngularImpulseSum += Cross(MetresBetween(point.Hit.End, other->NextPosition), -impulse);
    }
    // Phase is 1 while the point sinks deeper and 2 once it stops; 0 keeps it out of the force sum
    // in Step.
    if (d > previousDepth)
      point.Phase = 1;
    else if (point.Phase == 1)
      point.Phase = 2;
  }
}

void RigidBody::BlendSubContacts(float a, float b) {
  for (int i = 0; i < PointCount; ++i) {
    ContactPoint& point = Points[i];
    if (point.Contact == 0) continue;
    point.SubContact = point.PreviousContact * a + point.CurrentContact * b;
    point.SubNormal = point.PreviousNormal * a + point.CurrentNormal * b;
    point.SubFactor = point.PreviousFactor * a + point.CurrentFactor * b;
  }
}

void RigidBody::Step(float dt, float g) {
  const float h = dt * 0.05f;
  const Vec3 wind = CurrentWorld ? Vec3{CurrentWorld->Wind[0], CurrentWorld->Wind[1], CurrentWorld->Wind[2]} : Vec3{};
  const Vec3 air = Velocity - wind;
  const float airSpeed = Length(air);
  for (int k = 0; k < 20; ++k) {
    Vec3 omega;
    if (Active) IntegrateRotation(h, omega);
    // The weights add up to 1: k = 5 gives 0.75 and 0.25, and the last sub-step 0.05 and 0.95.
    const float wPrevious = (float)(20 - k) / 20.0f, wCurrent = (float)k / 20.0f;
    BlendSubContacts(wPrevious, wCurrent);
    SolveContacts(h, k == 19);
    if (Active || Wake) {
      // Drag grows with the square of the air speed, which is taken once before the loop and held
      // for all sub-steps.
      ForceSum = air * -airSpeed;
      TorqueSum = Vec3{};
      for (int i = 0; i < PointCount; ++i) {
        const ContactPoint& point = Points[i];
        if (point.Phase == 0) continue;
        ForceSum += point.Force;
        TorqueSum += Cross(point.Anchor - StepOffset, point.Force);
      }
      const float weight = g * Mass;
      ForceSum.z += weight;
      const Vec3 cw = Times(Orientation, CentreOfMass);
      TorqueSum += Vec3{cw.y * weight, -cw.x * weight, 0.0f};
      Velocity += ForceSum * (h / Mass);
      // Torques were summed about the origin; subtracting cw x force moves them to the centre of
      // mass, where weight has no moment.
      AngularMomentum += (TorqueSum - Cross(cw, ForceSum)) * h;
    }
  }
  if (Owner) {
    // The threshold is 0.02 m/s squared; spin alone does not count as moving.
    const int moving = Dot(Velocity, Velocity) > 0.0004f;
    if (moving != Active) {
      if (moving) {
        Active = 1;
        if (CurrentRace && CurrentRace->TimedRouteActive) NotifyObjectHit(Position, Radius);
        if (CurrentRace && CurrentRace->HotLapMode) CurrentRace->InvalidateHotLap(2);
        Owner->Knocked = 1;
        if (CurrentWorld) CurrentWorld->GridRemove(Owner);
      } else {
        Active = 0;
        NextOrientation = Orientation;
        if (CurrentWorld) CurrentWorld->GridInsert(Owner);
      }
    }
    // Impulses received at rest are dropped too, so they cannot pile up and release later.
    if (!Active) Velocity = AngularMomentum = ImpulseSum = AngularImpulseSum = Vec3{};
  }
  if (Active) ApplyMotion();
}

void RigidBody::ApplyMotion() {
  Position = AddFixed(Position, ToFixed(StepOffset));
  for (int i = 0; i < PointCount; ++i) {
    // Taking off the offset keeps the same world point once Position has moved.
    Points[i].Anchor -= StepOffset;
    Points[i].CurrentContact -= StepOffset;
  }
}
