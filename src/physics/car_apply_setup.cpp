// Turning the setup in use into the car's physics values.
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "physics/car.h"
#include "physics/car_wheel_seam.h"
#include "physics/vec3_ops.h"
#include "physics/vehicle_types.h"

void Car::ApplyBrakeBalance() {
  const float b = Setup->BrakeBalance / 100.0f, most = Setup->MaxBrakeTorque;
  Axles[1].BrakeTorque = 2.0f * b * most;
  Axles[0].BrakeTorque = 2.0f * (1.0f - b) * most;
  for (int i = 0; i < WheelCount; ++i) Wheels[i].BrakeTorque = Axles[Wheels[i].AxleIndex ? 1 : 0].BrakeTorque;
}

void Car::ApplyPointsToAxles() {
  for (Axle& a : Axles)
    for (FixedVec& m : a.MountPoints) m = FixedVec{};
  for (int i = 0; i < CarPointCount; ++i) {
    const CarPoint& p = CarPoints[i];
    if (p.Kind < 1 || p.Kind > 3) continue;
    Axle& a = Axles[p.Position.y >= 0 ? 1 : 0];
    a.MountPoints[p.Kind == 2 ? 0 : p.Kind == 1 ? 1 : 2] = p.Position;
  }
}

void Car::ResetWheelState() {
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    if (w.SuspensionType == 0) continue;
    const AxleSetup& a = Setup->Axles[w.AxleIndex ? 1 : 0];
    const int broken = w.DamageState[DamageSuspension] == 3;
    w.SpringRate = broken ? 0.0f : a.Stiffness;
    w.BumpDamping = broken ? 0.0f : a.BumpDamping;
    w.ReboundDamping = broken ? 0.0f : a.ReboundDamping;
  }
}

static int CamberByte(const AxleSetup& a, float side) { return side > 0.0f ? a.CamberRight : a.CamberLeft; }

void Car::SetWheelGeometry(Wheel* wheel) {
  const Axle& axle = Axles[wheel->AxleIndex ? 1 : 0];
  CarSeam::SetWheelGeometry(*wheel, axle, CamberByte(Setup->Axles[wheel->AxleIndex ? 1 : 0], wheel->Side),
                            WheelbaseExtra);
}

// The aerodynamic markers of the model: objects of types 6 to 9 at their
// 16.16 positions relative to the car.
static void FindAeroMarkers(const EObject* o, const FixedVec& base, Car& car, int& found) {
  const FixedVec p{base.x + o->Position.x, base.y + o->Position.y, base.z + o->Position.z};
  const CarSetup& s = *car.Setup;
  switch (o->Type) {
    case 6:
      car.Aero[0].SetWing(FixedVec{0, p.y, p.z}, s.RearWing);
      car.Aero[0].Factor = 0.3f;
      if ((car.Aero[0].Flags & 1) && (car.DefFlags & DefWingDisplay)) car.Aero[0].Flags |= 4;
      break;
    case 7:
      car.Aero[1].SetWing(p, s.FrontWing);
      car.Aero[1].Factor = 0.7f;
      if ((car.Aero[1].Flags & 1) && (car.DefFlags & DefWingDisplay)) car.Aero[1].Flags |= 2;
      break;
    case 8:
      car.Aero[2].SetFixed(FixedVec{0, FloatToFixed(car.AxleY[0] + 0.4f * car.Wheelbase), p.z});
      car.Aero[2].Factor = 0.5f;
      break;
    case 9:
      car.Aero[3].SetFixed(FixedVec{0, p.y, p.z});
      car.Aero[3].Factor = 0.5f;
      break;
    default:
      break;
  }
  ++found;
  for (int i = 0; i < o->ChildCount; ++i) FindAeroMarkers(&o->Children[i], p, car, found);
}

void Car::ApplySetup(int quick) {
  CarSetup& s = *Setup;
  const VehicleType& t = VehicleTypes[TypeIndex];
  // 1. Gear ratios, never rising from one gear to the next.
  for (int i = 1; i < 7; ++i) s.Gears[i] = std::min(s.Gears[i], s.Gears[i - 1]);
  for (int i = 0; i < 7; ++i) GearRatio[i] = SetupRatio(s.Gears[i]);
  // 2. Open roof.
  OpenRoof = s.Option < OptionCount && strcasecmp(Options[s.Option].Name, "OPEN ROOF") == 0;
  // 3. Fixed rear alignment.
  FixedRearAlignment = t.FixedRear;
  if (t.FixedRear) {
    s.Axles[0].Toe = 9;
    s.Axles[0].CamberLeft = s.Axles[0].CamberRight = 45;
    s.Axles[0].Differential = 1;
  }
  // 4. A caller's own setup within the car's ranges.
  if (SetupIndex == -1) {
    CarSetup::Clamp(&s);
    int lock = 9;
    for (int i = 0; i < SetupCount; ++i) lock = std::max<int>(lock, BuiltInSetups[i].Setup.Lock);
    if (SetupCount) s.Lock = (uint8_t)std::min<int>(s.Lock, lock);
    for (int a = 0; a < 2; ++a) {
      AxleSetup& x = s.Axles[a];
      float lo, hi;
      GetRideHeightRange(a, &lo, &hi);
      x.RideHeight = std::clamp(x.RideHeight, lo, hi);
      x.Spare = 0.0f;
      int tmin, tmax, pmin, pmax;
      GetTyreTypeRange(&tmin, &tmax);
      x.TyreType = (uint8_t)std::clamp<int>(x.TyreType, tmin, tmax);
      GetTyrePressureRange(a, &pmin, &pmax);
      x.PressureLeft = (uint16_t)std::clamp<int>(x.PressureLeft, pmin, std::max(pmin, pmax));
      x.PressureRight = (uint16_t)std::clamp<int>(x.PressureRight, pmin, std::max(pmin, pmax));
    }
  }
  // 5. Suspension mounts onto the axles, the final drive and the torque split.
  ApplyPointsToAxles();
  FinalDrive = SetupRatio(s.FinalDrive);
  FrontTorqueShare = s.TorqueSplit / 100.0f;
  // 6. Tyre types and caster.
  for (int a = 0; a < 2; ++a) {
    Axle& axle = Axles[a];
    axle.LeftWheel = axle.RightWheel = nullptr;
    axle.TyreType = s.Axles[a].TyreType;
    const int type = axle.SuspensionType;
    if (type == 0 || type == 4) {
      const int first = SetupCount ? BuiltInSetups[0].Setup.Axles[a].Caster : s.Axles[a].Caster;
      int value = a == 0 ? first : (s.Axles[1].Caster ? s.Axles[1].Caster : first);
      if (a == 1) value = type == 4 ? std::clamp(value, 10, 60) : std::clamp(value, 40, 240);
      axle.Caster = (float)value * Pi / 1800.0f;
    } else {
      s.Axles[a].Caster = 0;
    }
  }
  // 7. Aids cleared until the player options set them; tyre sizes; wheel models.
  AutoClutch = AutoGears = AutoBlip = AutoCut = 0;
  if (DefFlags & DefSameTyres) {
    Axles[0].TyreWidth = Axles[1].TyreWidth;
    Axles[0].AspectRatio = Axles[1].AspectRatio;
    Axles[0].RimRadius = Axles[1].RimRadius;
    Axles[0].RimWidth = Axles[1].RimWidth;
  }
  RebuildWheelModels();
  // 8. Link flags.
  if (!quick) {
    DefFlags &= ~(DefLinkSpecial | DefLinkLeftEnd | DefLinkRightEnd);
    for (int i = 0; i < CarPointCount; ++i) {
      CarPoints[i].Flags &= ~1;
      CarPoints[i].Strength = 0.0f;
    }
    for (int i = 0; i < CarLinkCount; ++i) {
      CarLink& l = CarLinks[i];
      if (l.MassPerMetre != 0.0f) l.Strength = std::sqrt(l.MassPerMetre) * 0.01f;
      int special = 0;
      for (int end : {l.A, l.B}) {
        if (end == -6 || end == -4 || end == -3) DefFlags |= DefLinkSpecial | DefLinkRightEnd, special = 1;
        if (end == -5 || end == -2 || end == -1) DefFlags |= DefLinkSpecial | DefLinkLeftEnd, special = 1;
      }
      if (special || l.A < 0 || l.B < 0) {
        l.MassPerMetre = 0.0f;
        continue;
      }
      if (l.A >= CarPointCount || l.B >= CarPointCount) continue;
      for (int end : {l.A, l.B}) {
        CarPoint& p = CarPoints[end];
        p.Strength = std::max(p.Strength, l.Strength);
        if (l.Flags & 1) p.Flags |= 1, DefFlags |= DefLinkSpecial;
      }
    }
  }
  // 9. The engine within the limits of the car's type.
  CarEngine.ClampParams(TypeIndex);
  // 10. Wheels onto their axles.
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    w.Position = w.DefinitionPosition;
    w.Side = w.Position.x > 0.01f ? 1.0f : w.Position.x < -0.01f ? -1.0f : 0.0f;
    w.AxleIndex = w.Position.y > 0.0f ? 1 : 0;
    Axle& a = Axles[w.AxleIndex];
    (w.Side > 0.0f ? a.RightWheel : a.LeftWheel) = &w;
    const AxleSetup& x = s.Axles[w.AxleIndex];
    w.SetPressure = (float)(w.Side > 0.0f ? x.PressureRight : x.PressureLeft) * 1000.0f;
  }
  // 11. Pairs, differentials and locked axles.
  for (int a = 0; a < 2; ++a) {
    Axle& axle = Axles[a];
    AxleSetup& x = s.Axles[a];
    axle.HasPair = axle.Locked = 0;
    if (axle.LeftWheel && axle.RightWheel) {
      axle.HasPair = 1;
      if (DefFlags & DefOpenDiff)
        x.Differential = 0;
      else if (DefFlags & DefCoastEqualsPower)
        x.CoastLock = x.PowerLock;
    }
    axle.Locked = (DriveLayout >> a & 1) && x.Differential == 1;
  }
  // 12. Drive layout and torque split.
  if (DriveLayout == 3 && (!Axles[0].HasPair || !Axles[1].HasPair)) DriveLayout = 1;
  if (DriveLayout == 3) {
    AxleTorqueFactor[0] = 2.0f * (1.0f - FrontTorqueShare);
    AxleTorqueFactor[1] = 2.0f * FrontTorqueShare;
  } else {
    AxleTorqueFactor[0] = AxleTorqueFactor[1] = 1.0f;
  }
  if (t.DriveLayout != 4) DriveLayout = (uint8_t)t.DriveLayout;
  // 13. Drivetrain efficiency by the layout, and the number of gears.
  DrivetrainEfficiency = (FixedRearAlignment || TypeIndex == 0) ? 0.9f : DriveLayout == 3 ? 0.8f : 0.85f;
  GearCount = std::clamp<int>(GearCount, t.MinGears, t.MaxGears);
  // 14. Wheel masses and suspension.
  SteerInertia = 0.0f;
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    const Axle& axle = Axles[w.AxleIndex];
    const AxleSetup& x = s.Axles[w.AxleIndex];
    const float r = axle.Radius, rim = axle.RimRadius, width = axle.TyreWidth;
    w.Mass = 12.0f * TwoPi * (r * r + r * width + rim * width);
    w.Inertia = r * r * w.Mass / 2.0f;
    w.BaseHeight = x.RideHeight;
    if (w.AxleIndex == 1) SteerInertia += r * r * 2.0f * w.Mass / 4.0f;
    w.Driven = DriveLayout >> w.AxleIndex & 1;
    CarSeam::SetUpWheelSuspension(w, axle, x.Toe, CamberByte(x, w.Side), WheelbaseExtra);
  }
  // 15. Heat-model constants and the air in the tyres.
  for (Axle& a : Axles) CarSeam::SetAxleHeatConstants(a, RemoteCar);
  for (int i = 0; i < WheelCount; ++i) CarSeam::SetTyreAirMass(Wheels[i], Axles[Wheels[i].AxleIndex]);
  // 16. Mass, centre and inertia (a quick apply keeps them).
  if (!quick) {
    BuildMassProperties(1);
    BuildMassProperties(2);
  }
  // 17. Axle positions.
  for (int i = 0; i < WheelCount; ++i) AxleY[Wheels[i].AxleIndex] = Wheels[i].Position.y;
  Wheelbase = AxleY[1] - AxleY[0] + WheelbaseExtra;
  // 18. Aerodynamic elements at the model's markers.
  for (AeroElement& a : Aero) a.Reset();
  int markers = 0;
  if (Model) FindAeroMarkers(Model, FixedVec{}, *this, markers);
  // 19. Open roof, and a body element at the centre of mass when there is none.
  if (OpenRoof && (DefFlags & DefOpenRoofDrag)) Aero[3].DragTerm += 0.05f;
  if (!(Aero[3].Flags & 1)) {
    Aero[3].Flags |= 1;
    Aero[3].Position = Vec3{CarCentreOfMass.x, 0.0f, CarCentreOfMass.z};
    Aero[3].Factor = 0.5f;
  }
  // 20. Sums of the aerodynamic elements, and the steering scale.
  ClearAeroSum();
  for (const AeroElement& a : Aero) {
    if (!(a.Flags & 1)) continue;
    AeroSum[0] += a.DragTerm;
    AeroSum[1] += a.LiftTerm;
    AeroSum[2] += a.DragBase;
    AeroSum[3] += a.LiftBase;
  }
  ComputeSteerScale();
  // 21. Damage limits, in proportion to the mass the wheel carries.
  const int old = PlayingReplayVersion == 7;
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    const float f = Wheelbase != 0.0f ? 1.0f - std::fabs(w.Position.y - CarCentreOfMass.y) / Wheelbase : 1.0f;
    const float m = f * BodyMass;
    w.SuspensionLimit = (old ? 39.24f : 29.43f) * m;
    w.SuspensionWeakness = old ? 0.04f : 0.06f;
    w.SideLimit = (old ? 39.24f : 58.86f) * m;
    w.ArmWeakness = old ? 0.3f : 1.2f;
  }
  // 22. Body constants.
  // From the body mass: the fuel load must not change them between a full
  // and a quick apply.
  Stiffness = 300.0f * BodyMass;
  Damping = 15.0f * BodyMass;
  HalfWidth = std::max(std::fabs(Bounds[2]), std::fabs(Bounds[3]));
  float radius = 0.0f, lowest = EnginePosition.z;
  for (int i = 0; i < RigidBody::PointCount; ++i) {
    radius = std::max(radius, Length(RigidBody::Points[i].Local));
    lowest = std::min(lowest, RigidBody::Points[i].Local.z);
  }
  Radius = radius;
  LowestPoint = lowest;
  // 23. Brakes.
  if (!t.FrontBrakes) s.BrakeBalance = 0;
  float bmin, bmax;
  GetBrakeTorqueRange(&bmin, &bmax);
  s.MaxBrakeTorque = std::clamp(s.MaxBrakeTorque, bmin, std::max(bmin, bmax));
  ApplyBrakeBalance();
  // 24. Suspension within the car's ranges.
  float kmin, kmax, dmin, dmax, rmax;
  GetSuspensionRanges(&kmin, &kmax, &dmin, &dmax, &rmax);
  for (int a = 0; a < 2; ++a) {
    AxleSetup& x = s.Axles[a];
    x.Stiffness = std::clamp(x.Stiffness, kmin, kmax);
    x.BumpDamping = std::clamp(x.BumpDamping, dmin, dmax);
    x.ReboundDamping = std::clamp(x.ReboundDamping, dmin, dmax);
    if (DefFlags & DefOneDamper) x.BumpDamping = x.ReboundDamping / 2.0f;
    const int none = a == 0 ? (DefFlags & DefNoRearAntiRoll) : (DefFlags & DefNoFrontAntiRoll);
    x.AntiRoll = none ? 0.0f : std::clamp(x.AntiRoll, 0.0f, rmax);
  }
  ResetWheelState();
  // 25. The axis the engine spins about.
  const float spin = (DefFlags & DefEngineSpinPositive) ? 1.0f : -1.0f;
  EngineSpinAxis = (DefFlags & DefEngineSideways) ? Vec3{spin, 0.0f, 0.0f} : Vec3{0.0f, spin, 0.0f};
  // 26. The top speed estimate, and the live values the driver may change start from the setup.
  const float v = std::cbrt(CarEngine.MaxPower * DrivetrainEfficiency / AeroSum[0]);
  TopSpeedEstimate = v < 200.0f ? v : 200.0f;
  LiveWords[0] = LiveWords[1] = 0;
  LiveBrakeBalance = s.BrakeBalance;
  LiveAntiRoll[0] = s.Axles[0].AntiRoll;
  LiveAntiRoll[1] = s.Axles[1].AntiRoll;
  // A car without a front tyre keeps the ratio 1.
  TyreRadiusRatio = Axles[1].Radius > 0.0f ? Axles[0].Radius / Axles[1].Radius : 1.0f;
}
