// Placing a car at rest on the ground, repairing it and resetting its race
// state.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/car.h"
#include "physics/car_ground.h"
#include "physics/vec3_ops.h"

// The control timers, gear sounds, motion sums and smoothed values of the car
// step: a placed car starts from them as a new one does.
static void ClearControlAndMotionState(Car& car) {
  car.AntiLockLeft = car.AutoShiftDelay = 0.0f;
  car.LaunchHold = 0;
  car.ShiftUpHeld = car.ShiftDownHeld = 0;
  car.ControlsHeld = 0;
  car.Brake = car.Handbrake = 0.0f;
  car.TcActive = 0;
  car.TcThrottle = 0.0f;
  // Agrees with the gear 1 that PlaceAt selects, so the placing itself does not look like a shift.
  car.LastShiftGear = 1;
  car.ShiftSoundCount = car.StarterSound = 0;
  car.AngularVelocity = car.SmoothForce = car.SmoothAngularVelocity = Vec3{};
  car.RollRate = car.Acceleration = car.Airspeed = 0.0f;
  car.GForce[0] = car.GForce[1] = car.GForce[2] = 0.0f;
  car.DriveshaftSpeed = car.ClutchSideSpeed = 0.0f;
  car.AeroForce = car.AeroTorque = Vec3{};
  car.FuelUsed = car.StepFuel = 0.0f;
  car.StepDistance = 0;
}

// The car's own path node: no place, no limits, the default direction.
static void ClearPathNode(PathNode& node) {
  node.Position = FixedVec{};
  node.Direction = Vec3{0.0f, 1.0f, 0.0f};
  node.LeftLimit = node.RightLimit = 0.0f;
  const IndexList empty;
  for (IndexList& list : node.DeltaLists) list.Assign(empty);
}

// Does not move the car or touch its speed; PlaceAt does that.
void Car::ResetRaceState() {
  PitJob = PitState = PitLimiter = 0;
  ResetTimingState();
  TractionOff = StartsWithTractionOff();
  ClearLightFlags();
  // The -1 lasts until PlaceAt, which then leaves a remote car with Wake 0; a local car gets 0 and
  // stays awake.
  ParkedFlag = RemoteCar ? -1 : 0;
  Repair(0);
  Fuel = RefuelTarget = 0.0f;
  FuelLaps = 0;
  FuelLapSum = LastFuel = 0.0f;
  WrongWayCount = 0;
  LastCircle = 255;
  NextRouteChecker = 0;
  GateBehind = LessonFinished = 0;
  GateSpeed = 0.0f;
}

// Damage is cleared on every wheel, but fresh tyre temperatures go only to those that IsTyreWorn
// reports for wearLimit. The other tyres keep theirs.
void Car::Repair(int wearLimit) {
  PendingDamage = 0;
  ImpactCount = 0;
  for (int i = 0; i < RigidBody::PointCount && i < RestContactCount; ++i)
    RigidBody::Points[i].Local = RestContacts[i];
  // Must follow the loop above, so that it works from the points already back at their rest
  // places.
  ApplyDents();
  CarEngine.ResetIgnition();
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    // Read before ClearDamage, so that clearing cannot influence the choice.
    const int worn = w.IsTyreWorn(wearLimit);
    w.ClearDamage();
    const Axle& a = Axles[w.AxleIndex ? 1 : 0];
    if (worn) w.ResetTemperatures(a, RemoteCar);
    // Setup value 9 is straight: 18 gives plus PiOver200 and 0 gives minus PiOver200.
    if (Setup) w.Toe = (float)(Setup->Axles[w.AxleIndex ? 1 : 0].Toe - 9) * PiOver200 / 9.0f;
  }
  if (Setup) ResetWheelState();
}

void Car::BurstAxleTyres(int key) {
  for (int i = 0; i < WheelCount; ++i)
    if (Wheels[i].AxleIndex == key) Wheels[i].Burst = 1;
}

// The caller sets Position first: x and y choose the spot, and z is passed to the ground search as
// its height. Any earlier orientation is replaced by the heading.
void Car::PlaceAt(float heading, int keepTyres, int searchFromZero) {
  // 1. Motion, pit and control state.
  ForceSum = TorqueSum = ImpulseSum = AngularImpulseSum = Vec3{};
  RemovedFromRace = 0;
  Wake = 1;
  Placed = 1;
  PitJob = 0;
  PitJobs = 0;
  PitJobStep = PitStopStep = 0;
  TcFactor = 1.0f;
  ClearStatusFields();
  ClutchRampLeft = CutLeft = BlipLeft = 0.0f;
  Gear = TargetGear = 1;
  Speed = 0.0f;
  // 2. Level at the heading.
  const float c = std::cos(heading), s = std::sin(heading);
  // The columns are right, forward and up. Heading 0 faces +y, and a positive heading turns the
  // car to the left.
  Orientation = Matrix3{{c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f}};
  RigidBody::Reset();
  Wake = 1;
  CarEngine.ResetState();
  // 3. The drop: the lowest tyre just clear of the ground.
  float drop = -1000.0f;
  for (int i = 0; i < WheelCount; ++i)
    drop = std::max(drop, Axles[Wheels[i].AxleIndex ? 1 : 0].Radius - Wheels[i].BaseHeight);
  // Five centimetres of clearance: a radius of 0.3 with BaseHeight -0.2 gives a drop of 0.55.
  drop += 0.05f;
  // 4. Onto the ground below, turned to its slope and moved off walls.
  for (int pass = 0; pass < 12; ++pass) {
    // The height is found anew in each pass because a push off a wall changes x and y. The loop
    // ends with the first pass that hits nothing; after twelve the last place stands.
    Position.z = WrapAdd(GetGroundBelow(Position.x, Position.y, Position.z, searchFromZero), FloatToFixed(drop));
    Vec3 normal;
    if (TraceGroundNormal(Position, &normal)) {
      const Vec3 forward{Orientation.m[1], Orientation.m[4], Orientation.m[7]};
      // Building right from forward and the normal, then forward again from those two, keeps the
      // heading as far as the slope allows and the axes perpendicular. When forward lies along the
      // normal the length is zero and the old orientation stays.
      Vec3 right = Cross(forward, normal);
      const float len = Length(right);
      if (len > 0.0f) {
        right = right * (1.0f / len);
        const Vec3 f = Cross(normal, right);
        Orientation = Matrix3{{right.x, f.x, normal.x, right.y, f.y, normal.y, right.z, f.z, normal.z}};
      }
    }
    int hit = 0;
    for (int corner = 0; corner < 4; ++corner) {
      const Vec3 local{corner & 1 ? Bounds[2] : Bounds[3], corner & 2 ? Bounds[0] : Bounds[1], 0.0f};
      const Vec3 world = Times(Orientation, local);
      float t = 0.0f;
      if (TraceWall(Position, CarCentreOfMass.z, world, &t)) {
        // Moves the car away from the corner that hit, by the fraction t of the corner's offset
        // plus a sixteenth: an offset of 2 m with t 0.5 gives 1.0625 m. The next corner is tested
        // from the moved position.
        Position.x = WrapSub(Position.x, FloatToFixed(world.x * t * 17.0f / 16.0f));
        Position.y = WrapSub(Position.y, FloatToFixed(world.y * t * 17.0f / 16.0f));
        hit = 1;
      }
    }
    if (!hit) break;
  }
  // 5. Previous copies and controls.
  NextPosition = Position;
  NextOrientation = Orientation;
  // Starting the smoothed position at the new place with no rate keeps it from gliding over from
  // the old one. Its z is that of the centre of mass.
  PositionSmooth[0].Init(FixedToFloatValue(Position.x), 0.0f);
  PositionSmooth[1].Init(FixedToFloatValue(Position.y), 0.0f);
  PositionSmooth[2].Init(FixedToFloatValue(Position.z) + CarCentreOfMass.z, 0.0f);
  HeadAngle.Init(0.0f, 0.0f);
  ClearSteerState();
  ClearControlAndMotionState(*this);
  Inputs.Clear();
  AllLampsOff();
  // 6. Wheels.
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    const Axle& a = Axles[w.AxleIndex ? 1 : 0];
    w.Reset();
    // Comes after Reset, so that the geometry is worked out from the cleared wheel.
    w.UpdateSuspensionGeometry(a);
    if (!keepTyres) w.ResetTemperatures(a, RemoteCar);
  }
  for (AeroElement& a : Aero) a.Clear();
  ClearPathNode(PathNodeCopy);
  RemoteByte = (uint8_t)RemoteCar;
  if (ParkedFlag == -1)
    Wake = 0;
  else
    ParkedFlag = 0;
  ClearTouchedObjects();
}
