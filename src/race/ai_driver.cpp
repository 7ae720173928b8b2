// The computer driver's states, its controls and the checks along the path.
#include "race/ai_driver.h"

#include <cmath>
#include <cstdio>

#include "frame/globals.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "race/game_session.h"
#include "race/race.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "world/world.h"

namespace {

constexpr float BandMargin = 0.8f;  // metres beside the car's half width

// Steps since the race start (the driver is reset then and steps once
// each race step).
uint32_t RaceStep(const AIDriver& driver) { return driver.StepsRun; }

float HorizontalMetres(const FixedVec& a, const FixedVec& b) {
  // Positions are fixed point with 65536 units to the metre. The difference is taken in 64 bits,
  // since two far apart 32-bit coordinates could overflow.
  const float dx = (float)((int64_t)b.x - a.x) / 65536.0f, dy = (float)((int64_t)b.y - a.y) / 65536.0f;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

AIDriver::AIDriver(int skill) {
  // Out of range skills are pulled to the nearest end: -1 becomes 0 and 7 becomes 4.
  SkillLevel = (uint8_t)(skill < 0 ? 0 : skill > 4 ? 4 : skill);
  SteerRate = 0.8f * Pi;
  LearningNode = -1;
}

AIDriver* CreateAIDriver(const char* name, Car* car, int skill) {
  AIDriver* driver = new AIDriver(skill);
  // At most 24 characters of the name are kept, and a null name becomes an empty one.
  snprintf(driver->Name, sizeof driver->Name, "%.*s", 24, name ? name : "");
  driver->DrivenCar = car;
  driver->Reset();
  return driver;
}

// Line is left alone, so a learnt line survives a restart. Node = -1 makes SetUpLine place the
// driver on it afresh. Without a car the ratios and SteerRate keep their old values.
void AIDriver::Reset() {
  State = WaitingForStart;
  SubState = 0;
  Follower.Reset();
  ThrottleTarget = SteerTarget = BrakeTarget = 0.0f;
  LateralCount = BrakingCount = 0;
  LateralSum = BrakingSum = 0.0f;
  LearningNode = -1;
  LookAhead = 0.2f;
  SectorCount = 0;
  for (auto& s : SectorHistory) s.X = s.Y = 0;
  LateralTarget = FollowOffset = 0.0f;
  for (TrafficEntry& t : Traffic) t = TrafficEntry{0, 0, 0.0f};
  Passing = BarrierAhead = PullingIn = 0;
  BrakingUrge = 0.0f;
  TrafficLimit = 200.0f;
  Node = -1;
  ReverseSteps = 0;
  FailedReverses = 0;
  StepsRun = 0;
  Car* car = DrivenCar;
  if (!car) return;
  const float mass = car->Mass > 0.0f ? car->Mass : 1000.0f;
  // Heavier cars steer more slowly: 1500 kg gives 0.8 Pi, about 2.5 of the -1 to 1 steering range
  // per second, and 6000 kg gives half that.
  SteerRate = std::sqrt(1500.0f / mass) * 0.8f * Pi;
  float brake = 0.0f;
  // Torque over radius is the force at the tyre. With 2000 and 1000 Nm on 0.3 m wheels the sum is
  // 10000 N; doubled and divided by 1000 kg, BrakeRatio becomes 20 m/s2.
  for (int a = 0; a < 2; ++a)
    if (car->Axles[a].Radius > 0.0f) brake += car->Axles[a].BrakeTorque / car->Axles[a].Radius;
  BrakeRatio = 2.0f * brake / mass;
  const float g = CurrentWorld ? CurrentWorld->Gravity : -9.81f;
  DownforceRatio = car->AeroSum[1] / (g * mass);
  PowerRatio = car->CarEngine.MaxPower * car->DrivetrainEfficiency / mass;
  DragRatio = car->AeroSum[0] / mass;
  // SteerAndSpeed takes the acceleration from the change since LastVelocity, so it starts at the
  // present velocity to avoid a false jump.
  LastVelocity = car->Velocity;
  // The driver changes gear through the car's automatic gearbox and clutch.
  car->AutoGears = car->AutoClutch = 1;
  car->AutoCut = car->AutoBlip = 1;
}

void AIDriver::Step(float dt) {
  Car* car = DrivenCar;
  if (!car) return;
  if (car->PitState == 4) return;  // in the pit garage
  // RequestReoptimise sets both flags. Only this one is cleared here; Replan[0] stays set for the
  // save at the session end. The request is dropped when the line does not fit the current path or
  // the driver is stopped.
  if (Replan[1]) {
    Replan[1] = 0;
    TrackPath* path = CurrentWorld ? CurrentWorld->DrivingPath : nullptr;
    if (path && Line.Nodes && Line.NodeCount == path->NodeCount && State != Stopped) {
      OptimiseRacingLine(*path, Line, car->HalfWidth, car->Axles[0].TyreType, car->Axles[1].TyreType, SkillLevel,
                         PowerRatio, BrakeRatio, DragRatio);
      Line.TakeOffsets(*path);
      if (!Line.BuildLinePoints(*path, car->HalfWidth, car->Axles[0].TyreType, car->Axles[1].TyreType)) {
        AddErrorMessage("BUG : AI optimise returned an invalid path");
        Line.Free();
        State = Stopped;
      } else {
        Line.RefineSpeeds(*path, SkillLevel, PowerRatio, BrakeRatio, DragRatio);
      }
    }
  }
  switch (State) {
    case WaitingForStart: WaitForStart(); break;
    case Racing: DriveRace(); break;
    case ReversingOut: ReverseOut(); break;
    case Stopped: StopCar(); break;
    case Repairing:
      StopCar();
      // Racing resumes once the car stands still, the reset input has returned to 0 and no damage
      // above the limits is left.
      if (car->Speed < 0.05f && !car->Inputs.Values[CarInputs::Reset] && !NeedsRepair()) {
        State = Racing;
        SectorCount = 0;  // standing still for the repair is not being stuck
      } else if (car->Speed < 0.05f && NeedsRepair()) {
        car->Inputs.Values[CarInputs::Reset] = 6;  // offline a reset repairs
        ++RepairsAsked;
      }
      break;
    default: State = Stopped; break;
  }
  // A stalled engine is started again.
  if (!car->CarEngine.Running && car->Fuel > 0.0f && State != Stopped) car->Inputs.Values[CarInputs::Ignition] = 1;
  // Stored only after the state has run, because the racing state still needs the velocity of the
  // step before.
  LastVelocity = car->Velocity;
  // Targets persist between steps: a state that returns early leaves the previous ones in force
  // here.
  ApplyControls(dt);
  ++StepsRun;
}

void AIDriver::WaitForStart() {
  Car* car = DrivenCar;
  car->Inputs.Values[CarInputs::HGear] = 255;
  const World* world = CurrentWorld;
  const int lights = world ? world->LightState : 4;
  const Engine& e = car->CarEngine;
  // Rev up once the third red is lit: below the limit fully, above it now
  // and then.
  const float limit = e.MaxTorqueSpeed > 0.0f ? e.MaxTorqueSpeed : e.RevLimit * 0.6f;
  if (lights >= 3) {
    ThrottleTarget = e.Speed < limit ? 1.0f : (StepFrameRandom() & 15) == 0 ? 1.0f : 0.0f;
  } else {
    ThrottleTarget = 0.0f;
  }
  BrakeTarget = 0.0f;
  // Without a race, or with a race length of 0, the driver leaves after 100 steps, one second.
  // Otherwise it waits for light state 4, which is also what a missing world counts as.
  const int practice = !CurrentRace || CurrentRace->RaceLength == 0;
  if ((practice && RaceStep(*this) >= 100) || (!practice && lights == 4)) {
    State = Racing;
    ThrottleTarget = 0.0f;
  }
}

int AIDriver::SetUpLine() {
  Car* car = DrivenCar;
  World* world = CurrentWorld;
  TrackPath* path = world ? world->DrivingPath : nullptr;
  if (!path || path->NodeCount <= 0) {
    AddMessage("AI driver : No route", &LightBlue, -1);
    Follower.Lost = 1;
    State = Stopped;
    return 0;
  }
  // The racing state calls this each step, so the line is set up again only when the
  // configuration, direction or node count has changed or no nodes exist.
  if (Line.Config != world->ConfigIndex || Line.Reversed != world->Reversed || Line.NodeCount != path->NodeCount ||
      !Line.Nodes) {
    BuildNode = car->Follower ? car->Follower->Node : -1;
    Line.Free();
    Line.Config = world->ConfigIndex;
    Line.Reversed = world->Reversed;
    Line.Allocate(*path);
    const int t1 = car->Axles[0].TyreType, t2 = car->Axles[1].TyreType;
    int ready = 0;
    if (!LessonState) {
      char file[160];
      KnowledgeFileName(file, sizeof file);
      const int loaded = Line.Load(file);
      if (loaded == 1) {
        ready = Line.BuildLinePoints(*path, car->HalfWidth, t1, t2);
        if (ready)
          Line.RefineSpeeds(*path, SkillLevel, PowerRatio, BrakeRatio, DragRatio);
        else
          AddMessage(Text(T_3a_ailrnnew), &LightRed, -1);
      } else if (loaded == 0) {
        AddMessage(Text(T_3a_aifrsttm), &LightBlue, -1);
      } else if (loaded == -1) {
        if (!KnowledgeRefused) AddMessage("AI knowledge of a later version kept", &LightRed, -1);
        KnowledgeRefused = 1;
      } else if (loaded == -2) {
        AddMessage(Text(T_3a_ailrnnew), &LightRed, -1);
      }
    }
    // Reached in a lesson, when the file gave no line, or when the loaded line could not be built:
    // a fresh line is made from the path. If that fails too, the driver stops.
    if (!ready) {
      Line.Allocate(*path);
      Line.Config = world->ConfigIndex;
      Line.Reversed = world->Reversed;
      BuildRacingLine(*path, Line, car->HalfWidth);
      Line.TakeOffsets(*path);
      Line.TakeDirections(*path);
      if (!Line.BuildLinePoints(*path, car->HalfWidth, t1, t2)) {
        AddErrorMessage("PATH ERROR : Could not set up AI PathInfo");
        Line.Free();
        State = Stopped;
        return 0;
      }
      Line.ComputeSpeeds(*path, DownforceRatio, SkillLevel, BrakeRatio, PowerRatio);
    }
    // Places found on the previous line mean nothing on a new one, so the driver is located again
    // below.
    Follower.Reset();
    Node = -1;
  }
  if (Node < 0) {
    Follower.Path = path;
    if (Follower.EnsurePosition(car->Position) || Follower.Node < 0) {
      // Lost beyond the road's edges: the car's own place on the path, once
      // it has one again.
      if (!car->Follower || car->Follower->Node < 0 || car->Follower->Node >= Line.NodeCount) return 0;
      Follower.Lost = 0;
      Follower.Node = car->Follower->Node;
    }
    Node = Follower.Node;
    const PathInfoNode& at = Line.Nodes[Node];
    const float dx = (float)((int64_t)car->Position.x - at.Point.x) / 65536.0f;
    const float dy = (float)((int64_t)car->Position.y - at.Point.y) / 65536.0f;
    // The car's distance to the right of the line: heading (0, 1) and 2 m towards +x gives +2.
    // Starting from it lets ChooseLateralTarget bring the car over gradually, at 0.01 m a step in
    // about 200 steps, where 0 would make it swerve.
    FollowOffset = dx * at.Direction.y - dy * at.Direction.x;
  }
  return 1;
}

void AIDriver::ReverseOut() {
  Car* car = DrivenCar;
  if (Follower.Lost || Node < 0) {
    State = Racing;
    return;
  }
  // Gear 0 is reverse. Until it is engaged the car only brakes, and ReverseSteps does not count
  // yet.
  if (car->Gear != 0) {
    car->Inputs.Values[CarInputs::HGear] = 0;
    ThrottleTarget = 0.0f;
    BrakeTarget = car->Speed > 0.5f ? 1.0f : 0.0f;
    return;
  }
  car->Inputs.Values[CarInputs::HGear] = 255;
  ++ReverseSteps;
  // StartReverse cleared the history, so this needs four new checks. SectorCount stays at 4 on
  // leaving, so the racing state can judge the car at its next check and count another failed
  // reverse.
  if ((RaceStep(*this) & 127) == 0 && CheckStuck(car->Position)) {
    State = Racing;
    return;
  }
  const Vec3 forward{car->Orientation.m[1], car->Orientation.m[4], 0.0f};
  const Vec3& dir = CurrentWorld->DrivingPath->Nodes[Node].Direction;
  const float lf = std::sqrt(forward.x * forward.x + forward.y * forward.y);
  // The cosine of the angle between nose and path: above 0.5 means within 60 degrees. A nose
  // pointing straight up or down counts as 0.
  const float along = lf > 0.0f ? (forward.x * dir.x + forward.y * dir.y) / lf : 0.0f;
  // Facing along the path again, after backing off at least a second (a
  // car stuck nose first faces along it from the start).
  if (along > 0.5f && ReverseSteps >= 100) SubState = 1;
  // SubState 0 backs off at half throttle; 1 brakes until the car is below 0.5 m/s, where first
  // gear and racing follow.
  if (!SubState) {
    ThrottleTarget = 0.5f;
    BrakeTarget = 0.0f;
  } else {
    ThrottleTarget = 0.0f;
    BrakeTarget = 1.0f;
  }
  if (car->Speed >= 0.5f) {
    const float lock = (car->Setup ? (float)car->Setup->Lock : 30.0f) * Pi / 180.0f;
    // The sine of the angle from nose to path, positive when the path points to the left. With 30
    // degrees of lock, 0.52 rad, a value of 0.26 asks for about half the steering, to the right.
    const float cross = lf > 0.0f ? (forward.x * dir.y - forward.y * dir.x) / lf : 0.0f;
    // Backwards the wheels turn the nose the other way.
    float s = lock > 0.0f ? cross / lock : 0.0f;
    SteerTarget = s < -1.0f ? -1.0f : s > 1.0f ? 1.0f : s;
  } else {
    SteerTarget = 0.0f;
    if (SubState) {
      State = Racing;
      SubState = 0;
      SectorCount = 0;
      car->Inputs.Values[CarInputs::HGear] = 2;  // first
    }
  }
  if (ReverseSteps > 1000) {  // ten seconds: give up reversing
    State = Racing;
    SubState = 0;
    SectorCount = 0;
    car->Inputs.Values[CarInputs::HGear] = 2;
  }
}

void AIDriver::StopCar() {
  Car* car = DrivenCar;
  ThrottleTarget = 0.0f;
  SteerTarget = 0.0f;
  if (car->Speed >= 0.05f) {
    BrakeTarget = 1.0f;
    car->Inputs.Values[CarInputs::HGear] = car->AutoClutch ? 255 : 1;
  } else {
    BrakeTarget = 0.0f;
    car->Inputs.Values[CarInputs::HGear] = 255;
  }
}

// Only the targets and counters are set here; ReverseOut selects the gear from the next step on.
void AIDriver::StartReverse() {
  State = ReversingOut;
  SubState = 0;
  ReverseSteps = 0;
  SectorCount = 0;
  ThrottleTarget = 0.0f;
  BrakeTarget = 1.0f;
  SteerTarget = 0.0f;
}

int AIDriver::CheckStuck(const FixedVec& position) {
  // Shifted from the old end, so that no sample is overwritten before it has been copied.
  for (int i = 3; i > 0; --i) SectorHistory[i] = SectorHistory[i - 1];
  SectorHistory[0].X = position.x;
  SectorHistory[0].Y = position.y;
  if (SectorCount < 4) ++SectorCount;
  // Setting SectorCount to 0 is enough to clear the history: old samples stay in the array but are
  // not compared until four new ones have replaced them. With a check every 128 steps, the newest
  // and oldest are 384 steps apart.
  if (SectorCount < 4) return 0;
  // Stuck: under a metre moved over the last four checks.
  const FixedVec a{SectorHistory[0].X, SectorHistory[0].Y, 0}, b{SectorHistory[3].X, SectorHistory[3].Y, 0};
  return HorizontalMetres(a, b) < 1.0f;
}

int AIDriver::NeedsRepair() const {
  const Car* car = DrivenCar;
  for (int i = 0; i < car->WheelCount; ++i) {
    const Wheel& w = car->Wheels[i];
    const Axle& a = car->Axles[w.AxleIndex ? 1 : 0];
    // The limit grows with the wheel: a radius of 0.32 m allows 0.0012 of deformation.
    if (w.Deformation[0] > 0.03f / 8.0f * a.Radius) return 1;
    for (int k = 1; k <= 2; ++k)
      if (w.Deformation[k] > 0.333f / 8.0f * a.LowerArmLength) return 1;
    // Setting 9 is zero toe and each step adds Pi / 1800, so 18 gives about 0.016 rad. Only a
    // deviation from the set toe beyond Pi / 64, about 2.8 degrees, counts as damage.
    const float setToe = car->Setup ? (float)(car->Setup->Axles[w.AxleIndex ? 1 : 0].Toe - 9) * Pi / 200.0f / 9.0f : 0.0f;
    if (std::fabs(w.Toe - setToe) > Pi / 64.0f) return 1;
  }
  return 0;
}

void AIDriver::ApplyControls(float dt) {
  Car* car = DrivenCar;
  uint16_t* in = car->Inputs.Values;
  float throttle = ThrottleTarget, brake = BrakeTarget, steer = SteerTarget;
  // A NaN differs from itself. Caught here it means no throttle, full brake and straight steering;
  // the fmax calls below would instead release the brake and steer fully to one side.
  if (!(throttle == throttle)) throttle = 0.0f;
  if (!(brake == brake)) brake = 1.0f;
  if (!(steer == steer)) steer = 0.0f;
  if (car->Gear == 0 && throttle > 0.5f) throttle = 0.5f;
  if (car->CarEngine.RevLimit > 0.0f && car->CarEngine.Speed > car->CarEngine.RevLimit) throttle = 0.0f;
  // At 10 ms this is about a tenth of the pedal's travel, so released to full takes about ten
  // steps.
  const int step = (int)std::lround(10.0f * dt * 65535.0f);
  auto towards = [step](uint16_t value, float target) {
    const int goal = (int)std::lround(std::fmin(1.0f, std::fmax(0.0f, target)) * 65535.0f);
    int v = value;
    // The min and max stop at the goal, so a pedal does not overshoot and swing around it.
    v = goal > v ? std::min(goal, v + step) : std::max(goal, v - step);
    return (uint16_t)v;
  };
  // One pedal moves only while the other is released.
  if (in[CarInputs::Brake] == 0) in[CarInputs::Throttle] = towards(in[CarInputs::Throttle], throttle);
  // Tested after the throttle has moved, so braking begins in the very step the throttle reaches
  // 0, while throttle after braking waits for the next step. With both pedals released and both
  // targets above 0, the throttle wins.
  if (in[CarInputs::Throttle] == 0) in[CarInputs::Brake] = towards(in[CarInputs::Brake], brake);
  steer = std::fmin(1.0f, std::fmax(-1.0f, steer));
  // The steering input is centred on 32768: -1 is stored as 1 and 1 as 65535.
  const float current = ((float)in[CarInputs::Steer] - 32768.0f) / 32767.0f;
  const float most = dt * SteerRate;
  const float next = current + std::fmin(most, std::fmax(-most, steer - current));
  in[CarInputs::Steer] = (uint16_t)std::lround(std::fmin(65535.0f, std::fmax(0.0f, 32768.0f + next * 32767.0f)));
}

namespace {

// Walks the nodes after the given one, summing the time between them at the
// line's speeds, until the sum passes the limit: at most a lap, an open
// path's last node ending the walk as the limit would. visit(node, low,
// high) sees the car's band at each node and may end the walk with a value
// other than 0; 0 when the limit ends it.
template <typename Visit>
int WalkBand(const AIDriver& driver, int node, float offset, float limit, Visit visit) {
  const TrackPath* path = CurrentWorld ? CurrentWorld->DrivingPath : nullptr;
  const PathInfo& line = driver.Line;
  // A line that does not match the path gives 0, the same as reaching the limit, so both checks
  // then report a free way.
  if (!path || !line.Nodes || node < 0 || node >= line.NodeCount || line.NodeCount != path->NodeCount) return 0;
  const int n = path->NodeCount, closed = path->Flags & TrackPath::Closed;
  const float half = (driver.DrivenCar ? driver.DrivenCar->HalfWidth : 1.0f) + BandMargin;
  float time = 0.0f;
  for (int k = 0, i = node; k < n; ++k) {
    // The walk starts with the node after the given one, which itself is visited last, and only on
    // a full lap.
    const int j = i + 1 < n ? i + 1 : 0;
    if (!closed && j == 0) return 0;
    const PathNode& p = path->Nodes[j];
    const float centre = line.Nodes[j].Offset + offset;
    if (const int result = visit(p, centre - half, centre + half)) return result;
    // Speeds below 1 m/s count as 1, which avoids dividing by 0: 10 m at 50 m/s adds 0.2 s, at
    // standstill speed 10 s.
    time += HorizontalMetres(path->Nodes[i].Position, p.Position) / std::fmax(1.0f, line.Nodes[j].TargetSpeed);
    // Tested after the visit, so the next node is checked even with a limit of 0.
    if (time > limit) return 0;
    i = j;
  }
  return 0;
}

}  // namespace

int AIDriver::CheckPathAhead(int node, float offset, float, float limit) const {
  const int result = WalkBand(*this, node, offset, limit, [](const PathNode& p, float low, float high) {
    return low < p.LeftOuter || high > p.RightOuter ? 1 : 0;
  });
  // 2 means the band stays inside the outer limits; PlanOvertake passes only on that answer.
  return result ? result : 2;
}

int AIDriver::CheckPathSides(int node, float offset, float, float limit) const {
  // Crossing an outer limit is only remembered, since a later node may still cross LeftLimit or
  // RightLimit. That ends the walk with 1 and outranks the 2; 3 means neither was crossed.
  int crossed = 0;
  const int result = WalkBand(*this, node, offset, limit, [&crossed](const PathNode& p, float low, float high) {
    if (low < p.LeftLimit || high > p.RightLimit) return 1;
    if (low < p.LeftOuter || high > p.RightOuter) crossed = 1;
    return 0;
  });
  return result ? result : crossed ? 2 : 3;
}
