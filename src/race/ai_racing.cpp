// The computer driver's racing state: the checks that stop it, send it
// backwards or call for repairs, the cars around it, the lateral target on
// the line, and the throttle, brake and steer targets.
#include <cmath>

#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "race/ai_driver.h"
#include "race/race.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/world.h"
#include "net/online_session.h"

namespace {

// Tuning constants.
constexpr float LookAheadFactor = 0.004f;  // s per m/s
constexpr float MinLookAhead = 0.1f;
constexpr float LateralGain = 0.06f;
constexpr float HeadingGain = 1.0f;
constexpr float TurnGain = 0.3f;
constexpr float TrafficDistance = 10.0f;
constexpr float TrafficSpeedMargin = 3.0f;
constexpr float BrakingReserve = 0.6f;
constexpr int TrafficLookAhead = 20;
constexpr int PassRecheck = 100;
constexpr int FollowRecheck = 10;
constexpr float AlongsideFactor = 1.4f;

// Steps since the race start (the driver is reset then and steps once
// each race step).
uint32_t RaceStep(const AIDriver& driver) { return driver.StepsRun; }

Vec3 Flat(const Vec3& v) { return Vec3{v.x, v.y, 0.0f}; }

Vec3 Unit(const Vec3& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y);
  return l > 1e-6f ? Vec3{v.x / l, v.y / l, 0.0f} : Vec3{0.0f, 0.0f, 0.0f};
}

// The angle from a to b in the horizontal plane, anticlockwise (left) positive.
float AngleBetween(const Vec3& a, const Vec3& b) { return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y); }

Vec3 Turned(const Vec3& v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Vec3{v.x * c - v.y * s, v.x * s + v.y * c, 0.0f};
}

FixedVec Moved(const FixedVec& p, const Vec3& d) {
  return FixedVec{WrapAdd(p.x, FloatToFixed(d.x)), WrapAdd(p.y, FloatToFixed(d.y)), WrapAdd(p.z, FloatToFixed(d.z))};
}

const TrackPath* DrivenPath() { return CurrentWorld ? CurrentWorld->DrivingPath : nullptr; }

}  // namespace

void AIDriver::DriveRace() {
  Car* car = DrivenCar;
  if (!SetUpLine()) {
    if (State == Stopped) StopCar();
    return;
  }
  if (Follower.Lost || Node < 0) return;
  if (car->Finished) {
    State = Stopped;
    StopCar();
    return;
  }
  const uint32_t step = RaceStep(*this);
  uint16_t* in = car->Inputs.Values;
  // The stuck test, every 128 steps.
  const int beat = (step & 127) == 0;
  const int stuck = beat && CheckStuck(car->Position);
  if (beat && !stuck && SectorCount >= 4) FailedReverses = 0;  // driving freely again
  if (stuck) {
    if (car->Follower && car->Follower->Node >= 0) Node = car->Follower->Node;
    if (in[CarInputs::Reset]) return;
    const float up = car->Orientation.m[8];
    // Reversing out twice in a row has not freed the car (beached off the
    // road, wedged against a wall): it asks for a reset as on its roof.
    if (up < 0.5f || car->GearboxType == 1 || FailedReverses >= 2) {
      in[CarInputs::Reset] = 6;
      ++ResetsAsked;
      SectorCount = 0;
      FailedReverses = 0;
    } else if (car->Fuel > 0.0f) {
      ++FailedReverses;
      StartReverse();
    }
    return;
  }
  // Repairs, in the same beat.
  if ((step & 127) == 0 && OnlineMode == ONLINE_NONE && NeedsRepair()) {
    AddMessage("AI REPAIR", &LightGrey, -1);
    State = Repairing;
    StopCar();
    return;
  }
  // In reverse or neutral (not passing through it in a shift) the next gear.
  const int held = in[CarInputs::ShiftUp] != 0;
  in[CarInputs::ShiftUp] = 0;
  in[CarInputs::HGear] = 255;
  // Slowed almost to a stop in a higher gear (after a spin, or behind
  // traffic): first gear, as the automatic gearbox will not shift down while
  // the driven wheels spin.
  if (car->Gear > 2 && car->TargetGear == car->Gear && car->Speed < 3.0f) in[CarInputs::HGear] = 2;
  if (car->Gear <= 1 && car->TargetGear <= 1) {
    if (!held) in[CarInputs::ShiftUp] = 1;
    ThrottleTarget = 0.0f;
    return;
  }
  StepTraffic();
  ChooseLateralTarget();
  SteerAndSpeed();
}

int AIDriver::OwnNode() const {
  const Car* car = DrivenCar;
  return car->Follower && car->Follower->Node >= 0 && car->Follower->Node < Line.NodeCount ? car->Follower->Node : Node;
}

void AIDriver::StepTraffic() {
  const TrackPath* path = DrivenPath();
  Passing = 0;
  TrafficLimit = FollowLimit = 200.0f;
  BrakingUrge = FollowUrge = 0.0f;
  BandLeft = -100.0f;
  BandRight = 100.0f;
  BandNarrowed = 0;
  if (!path || !CurrentRace || (path->Flags & 2)) return;
  const Car* car = DrivenCar;
  const int n = path->NodeCount;
  const Vec3 forward = Unit(Vec3{car->Orientation.m[1], car->Orientation.m[4], 0.0f});
  const Vec3 side{forward.y, -forward.x, 0.0f};  // right
  // Other cars are placed against the car's own node: the driver's node
  // runs ahead with the predicted point, and a car just ahead would seem
  // to lie behind.
  const int own = OwnNode();
  for (int i = 0; i < CurrentRace->SlotCount && i < MaxTraffic; ++i) {
    const Car* other = CarInSlot(*CurrentRace, i);
    if (!other || other == car || !other->InWorld) continue;
    TrafficEntry& entry = Traffic[i];
    const int node = other->Follower ? other->Follower->Node : -1;
    if (node >= 0 && (node == own || node == (own + 1) % n || node == (own + n - 1) % n)) {
      const Vec3 d = MetresBetween(other->Position, car->Position);  // from this car to the other
      const float along = Dot(d, forward), across = Dot(d, side);
      const float widths = (car->HalfWidth + other->HalfWidth) * AlongsideFactor;
      if (along > -widths && std::fabs(across) < widths * 1.5f) {
        // Alongside or just ahead: the band on its side narrows, measured
        // like the follow offset from the line.
        BandNarrowed = 1;
        const float theirs = SideOffset(path->Nodes[node], other->Position) - Line.Nodes[node].Offset;
        if (across > 0.0f)
          BandRight = std::fmin(BandRight, theirs - widths);
        else
          BandLeft = std::fmax(BandLeft, theirs + widths);
      }
    }
    if (entry.Countdown > 0) {
      --entry.Countdown;
      continue;
    }
    ExaminedSlot = i;
    ExaminedDistance = MetresBetween(other->Position, car->Position);  // from this car to the other
    ExaminedLength = Length(Flat(ExaminedDistance));
    if (ExaminedLength > TrafficDistance * 4.0f) {
      // Looked at again before a car closing fast has come half way.
      const float closing = car->Speed - other->Speed;
      int recheck = PassRecheck;
      if (closing > 1.0f)
        recheck = (int)std::fmin((float)PassRecheck, std::fmax(1.0f, 50.0f * (ExaminedLength - TrafficDistance * 4.0f) / closing));
      entry = TrafficEntry{recheck, 0, 0.0f};
    } else {
      PlanOvertake(i, *other);
    }
  }
}

void AIDriver::PlanOvertake(int slot, const Car& other) {
  const TrackPath* path = DrivenPath();
  TrafficEntry& entry = Traffic[slot];
  const Car* car = DrivenCar;
  const int n = path->NodeCount;
  const int node = other.Follower ? other.Follower->Node : -1;
  if (node < 0) {
    entry = TrafficEntry{PassRecheck, 0, 0.0f};
    return;
  }
  int b = node - OwnNode();
  b = ((b % n) + n) % n;
  if (b > n / 2) b -= n;
  const Vec3 d = ExaminedDistance;
  if (b < 0 || Dot(Flat(car->Velocity), Flat(d)) <= 0.0f || b >= TrafficLookAhead) {
    entry = TrafficEntry{PassRecheck, 0, 0.0f};
    return;
  }
  const float mine = car->Speed, theirs = other.Speed;
  const float distance = ExaminedLength;
  if (theirs + 0.001f >= mine) {
    entry.PassActive = 0;
    if (distance > TrafficDistance) {
      entry.Countdown = FollowRecheck;
    } else {
      BrakingUrge = 1.0f;
      TrafficLimit = std::fmin(TrafficLimit, theirs - TrafficSpeedMargin);
      entry.Countdown = 0;
    }
    return;
  }
  const Vec3 forward = Unit(Vec3{car->Orientation.m[1], car->Orientation.m[4], 0.0f});
  const Vec3 side{forward.y, -forward.x, 0.0f};
  const float widths = (car->HalfWidth + other.HalfWidth) * AlongsideFactor;
  if (std::fabs(Dot(d, side)) > widths) {
    entry.Countdown = FollowRecheck;
    return;
  }
  const float gap = distance - TrafficDistance, h = mine - theirs;
  float urge = 1.0f;
  if (gap >= 0.0f) {
    const float f = (BrakingReserve + DownforceRatio * mine * mine) * 9.81f;
    const float brakeTime = h / f, closeTime = gap / h;
    if (brakeTime < closeTime) {
      entry.Countdown = FollowRecheck;
      return;
    }
    urge = 1.0f - brakeTime > 0.0f ? 1.0f - (closeTime > 0.0f ? closeTime / brakeTime : 0.0f) : 0.0f;
  }
  const float speedCandidate = theirs - TrafficSpeedMargin;
  FollowLimit = std::fmin(FollowLimit, speedCandidate);
  FollowUrge = std::fmax(FollowUrge, urge);
  const float closing = std::fmin(12.0f, distance / h);
  const PathNode& at = path->Nodes[node];
  const float theirOffset = SideOffset(at, other.Position);
  const float lineOffset = Line.Nodes[Node].Offset;
  const float away = theirOffset - lineOffset;
  // The side away from the other car first.
  const float sides[2] = {away <= 0.0f ? 1.0f : -1.0f, away <= 0.0f ? -1.0f : 1.0f};
  for (float s : sides) {
    const float offset = away + s * widths;
    if (CheckPathAhead(Node, offset, mine, std::fmax(2.0f, closing)) == 2) {
      entry.PassActive = 1;
      entry.PassOffset = offset;
      entry.Countdown = 0;
      return;
    }
  }
  entry.PassActive = 0;
  Passing = 1;
  TrafficLimit = std::fmin(TrafficLimit, speedCandidate);
  BrakingUrge = std::fmax(BrakingUrge, urge);
  entry.Countdown = 0;
}

void AIDriver::ChooseLateralTarget() {
  // The active passes merged: the same side keeps the larger displacement,
  // both sides cancel.
  float left = 0.0f, right = 0.0f;
  int any = 0;
  for (const TrafficEntry& t : Traffic) {
    if (!t.PassActive) continue;
    any = 1;
    if (t.PassOffset < 0.0f) left = std::fmin(left, t.PassOffset);
    else right = std::fmax(right, t.PassOffset);
  }
  float pass = 0.0f;
  int chosen = 0;
  if (any) {
    if (left < 0.0f && right > 0.0f) {
      Passing = 1;
    } else {
      pass = left < 0.0f ? left : right;
      chosen = 1;
    }
  }
  BarrierAhead = PullingIn = 0;
  LateralTarget = pass;
  if (chosen && LateralTarget != 0.0f) {
    const int sides = CheckPathSides(Node, LateralTarget, DrivenCar->Speed, 2.0f);
    if (sides == 1 || sides == 2) {
      if (sides == 1) {
        BarrierAhead = 1;
        Passing = 1;
      } else {
        PullingIn = 1;
      }
      for (TrafficEntry& t : Traffic) t.PassActive = 0;
      chosen = 0;
      // A pass given up follows the car it was for.
      TrafficLimit = std::fmin(TrafficLimit, FollowLimit);
      BrakingUrge = std::fmax(BrakingUrge, FollowUrge);
    }
  }
  float target = 0.0f, rate = 0.01f;
  const int bandBlocks = BandNarrowed && (BandLeft > 0.0f || BandRight < 0.0f);
  int fromBand = 0;
  if (BarrierAhead) {
    if (bandBlocks) {
      target = BandLeft > 0.0f ? BandLeft : BandRight;
      Passing = 1;
      BrakingUrge = 1.0f;
      TrafficLimit = 0.0f;
    }
    rate = 0.08f;
  } else if (chosen) {
    target = pass;
    rate = 0.08f;
  } else if (bandBlocks) {
    target = BandLeft > 0.0f ? BandLeft : BandRight;
    rate = 0.08f;
    fromBand = 1;
  } else if (PullingIn) {
    rate = 0.03f;
  }
  // Keep the target where the line leaves room inside the outer limits.
  const TrackPath* path = DrivenPath();
  if (path) {
    const PathNode& p = path->Nodes[Node];
    const float half = DrivenCar->HalfWidth + 0.8f, base = Line.Nodes[Node].Offset;
    target = std::fmin(p.RightOuter - half - base, std::fmax(p.LeftOuter + half - base, target));
    // Making room for a car alongside keeps to the road itself: beyond its
    // edges the driver would leave it at the line's speed.
    if (fromBand) target = std::fmin(p.RightLimit - half - base, std::fmax(p.LeftLimit + half - base, target));
  }
  LateralTarget = target;
  FollowOffset += std::fmin(rate, std::fmax(-rate, target - FollowOffset));
}

void AIDriver::SteerAndSpeed() {
  Car* car = DrivenCar;
  const TrackPath* path = DrivenPath();
  const int n = path->NodeCount, closed = path->Flags & TrackPath::Closed;
  const float dt = 0.01f;
  const Vec3 velocity = car->Velocity;
  Vec3 acceleration = (velocity - LastVelocity) * (1.0f / dt);
  if (!(Length(acceleration) < 100.0f)) acceleration = Vec3{};
  const float t = LookAhead;
  const FixedVec predicted = Moved(car->Position, (velocity + acceleration * (t * 0.5f)) * t);
  // The driver's node follows the predicted point.
  for (int k = 0; k < n; ++k) {
    const int next = Node + 1 < n ? Node + 1 : 0;
    if (DistancePastNode(path->Nodes[next], predicted) >= 0.0f) {
      if (!closed && next == 0) {
        State = Stopped;
        StopCar();
        return;
      }
      Node = next;
      continue;
    }
    if (DistancePastNode(path->Nodes[Node], predicted) < 0.0f) {
      const int back = Node > 0 ? Node - 1 : n - 1;
      if (!closed && Node == 0) break;
      Node = back;
      if (DistancePastNode(path->Nodes[Node], predicted) < 0.0f) continue;
    }
    break;
  }
  const int next = Node + 1 < n ? Node + 1 : 0;
  const float dCur = DistancePastNode(path->Nodes[Node], predicted);
  const float dNext = DistancePastNode(path->Nodes[next], predicted);
  float fraction = dCur - dNext > 0.001f ? dCur / (dCur - dNext) : 0.0f;
  fraction = std::fmin(1.0f, std::fmax(0.0f, fraction));
  PathInfoNode record;
  PathInfoNode::Interpolate(&record, Line.Nodes[Node], Line.Nodes[next], fraction);
  // Speed.
  const float v = car->Speed;
  const float target = std::fmin(record.TargetSpeed, TrafficLimit);
  const float rise = (float)((int64_t)Line.Nodes[next].Point.z - Line.Nodes[Node].Point.z) / 65536.0f;
  const float run = std::fmax(0.01f, (float)std::hypot(((int64_t)Line.Nodes[next].Point.x - Line.Nodes[Node].Point.x) / 65536.0,
                                                       ((int64_t)Line.Nodes[next].Point.y - Line.Nodes[Node].Point.y) / 65536.0));
  const float slope = rise / run;
  const float mass = car->Mass > 0.0f ? car->Mass : 1000.0f;
  const float need = v * v * DragRatio * t + t * slope * 9.81f + (target - v);
  float throttle = 0.0f, brake = 0.0f;
  if (need > 0.0f) {
    const int driven = car->AxleTorqueFactor[1] > car->AxleTorqueFactor[0] ? 1 : 0;
    const float radius = car->Axles[driven].Radius > 0.0f ? car->Axles[driven].Radius : 0.3f;
    const float force = car->CarEngine.MaxTorque * std::fabs(car->RatioOfGear(car->Gear)) * car->FinalDrive *
                        car->DrivetrainEfficiency / radius;
    // No more than the line leaves for accelerating there; far below the
    // line's speed (pulling away after a stop), what the corner leaves at
    // this speed.
    float spare = record.Longitudinal;
    if (v < 0.3f * target) {
      const float sideways = record.Lateral > 0.0f ? record.Lateral : record.Grip * 9.81f;
      const float used = std::fmin(1.0f, v * v * std::fabs(record.Curvature) / std::fmax(0.1f, sideways));
      spare = std::fmax(spare, sideways * std::sqrt(1.0f - used * used));
    }
    const float wanted = std::fmin(need / t, std::fmax(0.5f, spare) + v * v * DragRatio + slope * 9.81f);
    throttle = force < 0.001f ? 1.0f : std::fmin(1.0f, wanted * mass / force);
  } else {
    brake = BrakeRatio > 0.0f ? std::fmin(1.0f, -need / t / BrakeRatio) : 1.0f;
  }
  // Traffic ahead that cannot be passed: ease off as urged.
  throttle *= 1.0f - std::fmin(1.0f, std::fmax(0.0f, BrakingUrge));
  const float asked = throttle;
  car->LimitWheelSlip(SkillFactor(SkillLevel), &brake, &throttle, record.Direction);
  // A tyre's slip is measured only while it rolls over the ground: standing
  // or creeping, the slip of the last braking or reversing still stands and
  // would cut the throttle for good.
  if (car->Speed < 2.0f && !car->LaunchHold) throttle = asked;
  ThrottleTarget = throttle;
  BrakeTarget = brake;
  // Steering.
  const Vec3 forward = Unit(Vec3{car->Orientation.m[1], car->Orientation.m[4], 0.0f});
  Vec3 travel = Unit(Flat(velocity + acceleration * t));
  if (v < 1.0f) travel = forward;
  const Vec3 lineDir = record.Direction;
  const float sideX = lineDir.y, sideY = -lineDir.x;
  const float px = (float)((int64_t)predicted.x - record.Point.x) / 65536.0f;
  const float py = (float)((int64_t)predicted.y - record.Point.y) / 65536.0f;
  const float lateral = px * sideX + py * sideY - FollowOffset;  // right of where it should be
  float peak = 0.0f;
  for (int i = 0; i < car->WheelCount; ++i)
    if (car->Wheels[i].AxleIndex == 1) peak = std::fmax(peak, car->Wheels[i].PeakSlipLateral);
  if (!(peak > 0.0f)) peak = 0.1f;
  const float grip = record.Grip > 0.0f ? record.Grip : 1.0f;
  const float feed = -(peak * target * target * record.Curvature / (grip * 9.81f));
  // Loose surfaces have large peak slips: the turn and the bound keep to
  // what a tarmac tyre would ask.
  const float usable = std::fmin(peak, 0.2f);
  const Vec3 turned = Turned(lineDir, std::fmin(usable * 0.5f, std::fmax(-usable * 0.5f, feed)));
  // The wheel angle. Slow, from the car's heading: the line's own turn, the
  // heading error to the turned line direction and the lateral error through
  // the speed term (smaller as the car goes faster). Moving, from the
  // velocity of the steered wheels, which with their peak slip also bound it:
  // the heading error of the travel, the lateral error and the line's turn.
  const float speedTerm = 25.0f / (v + 1.0f);
  const float bend = -record.Curvature * car->Wheelbase;
  // Facing more than a right angle off the line (spun, or wandering off the
  // road) the heading turns the car round the shorter way first, and the
  // lateral error waits until it faces along the line: it would otherwise
  // keep the car circling.
  auto heading = [](float error) {
    return std::cos(error) >= 0.0f ? std::sin(error) : error >= 0.0f ? 1.0f : -1.0f;
  };
  const float correction = std::atan(LateralGain * lateral * speedTerm);
  const float slowError = AngleBetween(forward, turned);
  float angle = bend + HeadingGain * heading(slowError) + correction * std::fmax(0.0f, std::cos(slowError));
  if (v > 3.0f) {
    const Vec3 w{0.0f, 0.0f, car->AngularVelocity.z};
    const Vec3 arm = forward * car->AxleY[1];
    const Vec3 front = Unit(Flat(velocity + Cross(w, arm)));
    const float at = AngleBetween(forward, front), slip = std::atan(usable);
    const float error = AngleBetween(travel, turned);
    angle = at + HeadingGain * heading(error) + correction * std::fmax(0.0f, std::cos(error)) + TurnGain * bend;
    angle = std::fmin(at + slip, std::fmax(at - slip, angle));
  }
  const float lock = (car->Setup ? (float)car->Setup->Lock : 30.0f) * Pi / 180.0f;
  float steer = lock > 0.0f ? -(angle / lock) : 0.0f;
  if (car->WheelCount == 2) {
    const float terms = LateralGain * lateral + HeadingGain * std::sin(AngleBetween(forward, lineDir));
    steer = lock > 0.0f ? -(std::fmin(0.05f, std::fmax(-0.05f, terms)) / lock) : 0.0f;
  }
  SteerTarget = std::fmin(1.0f, std::fmax(-1.0f, steer));
  LookAhead = std::fmax(MinLookAhead, LookAheadFactor * v);
  GatherSamples();
}

namespace {

// A wheel's grip value: the most force its tyre can give now (its load
// times the tyre's grip on the surface).
float GripValue(const Wheel& w) { return w.Touching ? std::fmax(0.0f, w.GripLimit) : 0.0f; }

float PeakOf(const Wheel& w) { return w.PeakSlipLateral > 0.001f ? w.PeakSlipLateral : 0.001f; }

// What a tyre sliding beyond its peak still holds of its grip: the friction
// its slip leaves, less as the slip grows past the peak.
float SlideGrip(const Wheel& w) {
  const float friction = std::fmin(1.0f, std::fmax(0.0f, w.Friction));
  return friction * PeakOf(w) / std::fmax(PeakOf(w), w.SlipMagnitude);
}

// The slip is measured (the tyre rolls over the ground) and past half its peak.
int SlipFlag(const Wheel& w) { return w.Touching && w.SlipMagnitude > 0.5f * PeakOf(w); }

}  // namespace

void AIDriver::GatherSamples() {
  const Car* car = DrivenCar;
  const int node = car->Follower ? car->Follower->Node : -1;
  if (node < 0 || node >= Line.NodeCount) return;
  if (LearningNode >= 0 && node != LearningNode) LearnAtNode();
  if (LearningNode < 0 || LearningNode >= Line.NodeCount) LearningNode = node;
  const float mass = car->Mass > 0.0f ? car->Mass : 1000.0f;
  // Sideways: what the tyres can hold, a sliding tyre only what its
  // friction beyond the peak leaves.
  float lateral = 0.0f;
  for (int i = 0; i < car->WheelCount; ++i) {
    const Wheel& w = car->Wheels[i];
    const float g = GripValue(w);
    lateral += w.Touching && w.SlipMagnitude > PeakOf(w) ? g * SlideGrip(w) : g;
  }
  lateral /= mass;
  if (std::isfinite(lateral)) {
    LateralSum += lateral;
    ++LateralCount;
  }
  // Braking: how near its peak slip the busier axle works.
  if (!(car->Speed > 0.5f * Line.Nodes[node].TargetSpeed)) return;
  float sum[2] = {}, plain[2] = {};
  int flagged = 0;
  for (int i = 0; i < car->WheelCount; ++i) {
    const Wheel& w = car->Wheels[i];
    const int a = w.AxleIndex ? 1 : 0;
    const float g = GripValue(w);
    plain[a] += g;
    if (SlipFlag(w)) {
      flagged = 1;
      sum[a] += g * std::fmin(1.5f, std::fmax(0.5f, w.SlipMagnitude / PeakOf(w)));
    } else {
      sum[a] += g;
    }
  }
  if (!flagged) return;
  float sample = -1.0f;
  for (int a = 0; a < 2; ++a)
    if (plain[a] > 0.001f) sample = std::fmax(sample, sum[a] / plain[a]);
  if (sample >= 0.0f && std::isfinite(sample)) {
    BrakingSum += sample;
    ++BrakingCount;
  }
}

void AIDriver::LearnAtNode() {
  const Car* car = DrivenCar;
  const int now = car->Follower ? car->Follower->Node : -1;
  const int start = LearningNode;
  if (LateralCount > 0 && start >= 0 && start < Line.NodeCount && now >= 0 && now < Line.NodeCount) {
    const float skill = SkillFactor(SkillLevel);
    const float mean = LateralSum / (float)LateralCount * 1.0f * skill;
    PathInfoNode& s = Line.Nodes[start];
    // The road's tilt under the wheels, across the line.
    const int allDown = car->WheelCount == 4 && car->Wheels[0].Touching && car->Wheels[1].Touching &&
                        car->Wheels[2].Touching && car->Wheels[3].Touching;
    if (allDown) {
      const Vec3 a = car->Wheels[2].ContactPoint - car->Wheels[1].ContactPoint;
      const Vec3 b = car->Wheels[3].ContactPoint - car->Wheels[0].ContactPoint;
      Vec3 n = Cross(a, b);
      const float l = Length(n);
      if (l > 1e-6f) {
        n = n * (1.0f / l);
        if (n.z < 0.0f) n = n * -1.0f;  // the road's upward normal
        const float tilt = n.x * s.Direction.y - n.y * s.Direction.x;
        if (std::isfinite(tilt)) s.Bank = 0.8f * s.Bank + 0.2f * tilt;
      }
    }
    for (int k = 0; k < 2; ++k) {
      PathInfoNode& p = Line.Nodes[k ? now : start];
      const float r = mean > p.Lateral ? 0.05f : 0.15f;
      p.Lateral = (1.0f - r) * p.Lateral + r * mean;
    }
    const float braking = BrakingCount > 0 ? BrakingSum / (float)BrakingCount : 0.0f;
    if (braking > 0.001f) {
      float c;
      if (BrakeTarget == 1.0f) {
        c = 0.925f;
      } else {
        const float m = skill / braking;
        c = m > 1.0f ? 1.0f + 0.05f * (std::fmin(m, 1.5f) - 1.0f) : 1.0f + 0.15f * (std::fmax(m, 0.5f) - 1.0f);
      }
      for (int k = 0; k < 2; ++k) {
        PathInfoNode& p = Line.Nodes[k ? now : start];
        const float v = c * p.Longitudinal;
        p.Longitudinal = v < 0.1f ? 0.1f : std::fmin(v, p.Lateral);
      }
    }
  }
  LateralCount = BrakingCount = 0;
  LateralSum = BrakingSum = 0.0f;
  LearningNode = now;
}
