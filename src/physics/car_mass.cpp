// The car's mass model: mass, centre of mass and inertia built from the
// chassis rods, wings, engine, tank, seats, extra mass, spare wheel, hubs,
// people and wheels.
#include <algorithm>
#include <cmath>

#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "physics/vehicle_types.h"

namespace {
// The mass-weighted position sums of pass 1.
Vec3 gMoment{};
}  // namespace

// Adds a box, given by its centre and half sizes, to the running sums. Pass 1 sums mass and
// moment; pass 2 sums the inertia about the car's origin, not about the centre of mass, which
// AboutCentre corrects at the end.
void Car::AddMassElement(const MassElement& e, int pass) {
  const float m = e.Mass, x = e.Position.x, y = e.Position.y, z = e.Position.z;
  const float hx = e.Half.x, hy = e.Half.y, hz = e.Half.z;
  if (pass == 1) {
    Mass += m;
    gMoment += e.Position * m;
  } else if (pass == 2) {
    float* I = OriginInertia.m;
    // The first term is the box about its own centre, the second moves it to the origin. For 12 kg
    // with hy = hz = 0.5 at y = 1, z = 0 this gives 2 + 12 = 14.
    I[0] += (hy * hy + hz * hz) * m / 3.0f + (y * y + z * z) * m;
    I[4] += (hx * hx + hz * hz) * m / 3.0f + (x * x + z * z) * m;
    I[8] += (hx * hx + hy * hy) * m / 3.0f + (x * x + y * y) * m;
    // The off-diagonal terms are negative products of inertia. The box lies along the axes, so it
    // has none of its own and only its position counts.
    I[1] -= x * y * m, I[3] = I[1];
    I[2] -= x * z * m, I[6] = I[2];
    I[5] -= y * z * m, I[7] = I[5];
  }
}

static Vec3 MetresOf(const FixedVec& p) { return Vec3{p.x * FixedToFloat, p.y * FixedToFloat, p.z * FixedToFloat}; }

// Pass 1 works out the rod's mass and leaves it in the link; pass 2 reads it from there, so the
// same link must go through pass 1 first.
void Car::AddLinkMass(const FixedVec& a, const FixedVec& b, CarLink& link, int pass) {
  const Vec3 pa = MetresOf(a), pb = MetresOf(b);
  const Vec3 mid = (pa + pb) * 0.5f;
  if (pass == 1) {
    const FixedVec d = SubFixed(b, a);
    // Doubles are needed because one metre is 65536 units, whose square already overflows 32 bits.
    const double len16 = std::sqrt((double)d.x * d.x + (double)d.y * d.y + (double)d.z * d.z);
    link.RodMass = (float)std::llround(len16) * link.MassPerMetre / 65536.0f;
    // Wing rods also come through here and count as chassis mass, while a wing added as a point
    // mass does not.
    ChassisMass += link.RodMass;
    Mass += link.RodMass;
    gMoment += mid * link.RodMass;
  } else if (pass == 2) {
    const float m = link.RodMass;
    const Vec3 h = (pb - pa) * 0.5f;
    float* I = OriginInertia.m;
    I[0] += (h.y * h.y + h.z * h.z) * m / 3.0f + (mid.y * mid.y + mid.z * mid.z) * m;
    I[4] += (h.x * h.x + h.z * h.z) * m / 3.0f + (mid.x * mid.x + mid.z * mid.z) * m;
    I[8] += (h.x * h.x + h.y * h.y) * m / 3.0f + (mid.x * mid.x + mid.y * mid.y) * m;
    // Unlike a box, a slanting rod has products of inertia of its own, hence the extra h terms.
    I[1] -= h.x * h.y * m / 3.0f + mid.x * mid.y * m, I[3] = I[1];
    I[2] -= h.x * h.z * m / 3.0f + mid.x * mid.z * m, I[6] = I[2];
    I[5] -= h.y * h.z * m / 3.0f + mid.y * mid.z * m, I[7] = I[5];
  }
}

// Adds an empty seat, not a person: a 5 kg back and a 10 kg cushion for a half width of 0.2 m,
// scaled with width. A rear bench with half width 0.55 gets k = 2.75 and weighs 41.25 kg. SeatMass
// has to match the sum of the two boxes.
void Car::AddPersonMass(float x, float y, float z, float halfWidth, int pass) {
  const float k = halfWidth / 0.2f;
  if (pass == 1) SeatMass += 15.0f * k;
  MassElement e;
  e.Set(5.0f * k, Vec3{x, y + 0.05f, z + 0.5f}, Vec3{halfWidth, 0.05f, 0.3f});
  AddMassElement(e, pass);
  e.Set(10.0f * k, Vec3{x, y + 0.3f, z + 0.1f}, Vec3{halfWidth, 0.3f, 0.1f});
  AddMassElement(e, pass);
}

// A seated person of 70 kg, half in an upright box for the trunk and half in a long, low box
// reaching forward for the legs.
void Car::AddPassengerMass(float x, float y, float z, int pass) {
  if (pass == 1) PassengerMass += 70.0f;
  MassElement e;
  e.Set(35.0f, Vec3{x, y + 0.2f, z + 0.65f}, Vec3{0.15f, 0.1f, 0.25f});
  AddMassElement(e, pass);
  e.Set(35.0f, Vec3{x, y + 0.5f, z + 0.3f}, Vec3{0.15f, 0.4f, 0.1f});
  AddMassElement(e, pass);
}

// Wings of the model (types 6 and 7): a rod across each wing weighing
// 3.401947 kg; a wing without width is a point mass of the same weight.
static void AddWingMasses(Car& car, const EObject* o, const FixedVec& base, int pass) {
  // Child positions are relative to their parent, so the sum is passed down as the base for the
  // children.
  const FixedVec p{base.x + o->Position.x, base.y + o->Position.y, base.z + o->Position.z};
  const int rear = o->Type == 6 && car.Setup->RearWing != 0;
  const int front = o->Type == 7 && car.Setup->FrontWing != 0;
  if (rear || front) {
    int32_t w = 0;
    for (int i = 0; i < o->PointCount; ++i) w = std::max(w, std::abs(o->Points[i].Position.x));
    if (w > 0) {
      CarLink rod;
      // The mass per metre is chosen so that the whole span gives the fixed weight: a half width
      // of 0.7 m gives 1.4 m at about 2.43 kg per metre.
      rod.Set(0, 0, 3.401947f / (2.0f * w * FixedToFloat), 0.0f);
      car.AddLinkMass(FixedVec{p.x + w, p.y, p.z}, FixedVec{p.x - w, p.y, p.z}, rod, pass);
    } else {
      MassElement e;
      e.Set(3.401947f, MetresOf(p), Vec3{});
      car.AddMassElement(e, pass);
    }
  }
  for (int i = 0; i < o->ChildCount; ++i) AddWingMasses(car, &o->Children[i], p, pass);
}

// Inverse by cofactors over the determinant. The two matrices must be different objects, since out
// is written while a is still being read.
static void InvertInto(const Matrix3& a, Matrix3& out) {
  const float* m = a.m;
  const float c0 = m[4] * m[8] - m[5] * m[7], c1 = m[5] * m[6] - m[3] * m[8], c2 = m[3] * m[7] - m[4] * m[6];
  const float det = m[0] * c0 + m[1] * c1 + m[2] * c2;
  // Written as a negated test so that a NaN determinant also ends in the zero matrix instead of
  // spreading.
  if (!(std::fabs(det) > 0.0f)) {
    out = Matrix3{};
    return;
  }
  const float r = 1.0f / det;
  out.m[0] = c0 * r;
  out.m[1] = (m[2] * m[7] - m[1] * m[8]) * r;
  out.m[2] = (m[1] * m[5] - m[2] * m[4]) * r;
  out.m[3] = c1 * r;
  out.m[4] = (m[0] * m[8] - m[2] * m[6]) * r;
  out.m[5] = (m[2] * m[3] - m[0] * m[5]) * r;
  out.m[6] = c2 * r;
  out.m[7] = (m[1] * m[6] - m[0] * m[7]) * r;
  out.m[8] = (m[0] * m[4] - m[1] * m[3]) * r;
}

// An inertia about the origin moved to the centre c of a mass m.
static Matrix3 AboutCentre(const Matrix3& origin, float m, const Vec3& c) {
  // Takes away what the parallel axis rule added. A 10 kg point at y = 2 has 40 about the origin
  // and 40 - 10 * 4 = 0 about itself. The products change sign the other way because they are
  // stored negative.
  Matrix3 I = origin;
  I.m[0] -= m * (c.y * c.y + c.z * c.z);
  I.m[4] -= m * (c.x * c.x + c.z * c.z);
  I.m[8] -= m * (c.x * c.x + c.y * c.y);
  I.m[1] += m * c.x * c.y, I.m[3] = I.m[1];
  I.m[2] += m * c.x * c.z, I.m[6] = I.m[2];
  I.m[5] += m * c.y * c.z, I.m[7] = I.m[5];
  return I;
}

// Must run with pass 1 and then pass 2 on the same data: the second needs the rod masses, BodyMass
// and CarCentreOfMass left by the first. Fuel is not included; ComputeMassProperties adds it.
void Car::BuildMassProperties(int pass) {
  const VehicleType& t = VehicleTypes[TypeIndex];
  if (pass == 1) {
    Mass = 0.0f;
    gMoment = Vec3{};
    KerbMass = ChassisMass = SeatMass = PassengerMass = 0.0f;
  } else if (pass == 2) {
    OriginInertia = Matrix3{};
  }
  // Reset in both passes, because the hub and wheel loops add to these sums whatever the pass.
  WheelMassSum = HubMassSum = 0.0f;
  // Chassis rods, mirrored.
  for (int i = 0; i < CarLinkCount; ++i) {
    CarLink& l = CarLinks[i];
    if (l.A < 0 || l.B < 0 || l.A >= CarPointCount || l.B >= CarPointCount) continue;
    const FixedVec a = CarPoints[l.A].Position, b = CarPoints[l.B].Position;
    const FixedVec ma{-a.x, a.y, a.z}, mb{-b.x, b.y, b.z};
    // A link from a point to itself stands for one cross rod to the mirrored point; any other link
    // gives a rod on each side.
    if (l.A == l.B) {
      AddLinkMass(a, ma, l, pass);
    } else {
      AddLinkMass(a, b, l, pass);
      const float first = l.RodMass;
      AddLinkMass(ma, mb, l, pass);
      // RodMass stays the mass of one rod, not of the pair, and pass 2 applies it to each side.
      if (pass == 1) l.RodMass = first;
    }
  }
  if (Model) AddWingMasses(*this, Model, FixedVec{}, pass);
  // Engine and tank.
  EngineMass = CarEngine.GetMass();
  float block[3];
  CarEngine.GetBlockSize(block, (DefFlags & DefEngineSideways) != 0);
  MassElement e;
  e.Set(EngineMass, EnginePosition, Vec3{block[0], block[1], block[2]});
  AddMassElement(e, pass);
  TankMass = 0.3f * EngineMass;
  if (DefFlags & DefFuelCapacity) {
    // The half sizes h, h and h / 2 make a box of exactly the capacity in litres. For 50 litres h
    // is about 0.232 m, and 0.464 * 0.464 * 0.232 m is 0.05 cubic metres.
    const float h = 0.5f * std::cbrt(0.002f * FuelCapacity);
    FuelTankSize = Vec3{h, h, h / 2.0f};
  } else {
    const float base = (block[0] + block[1] + block[2]) * t.TankFactor * 0.33f;
    FuelTankSize = Vec3{1.1f * base, 0.7f * base, 0.5f * base};
    // The reverse case: the tank is sized from the engine block and the capacity follows. 8 turns
    // half sizes into full ones and 1000 turns cubic metres into litres, so base = 0.3 gives about
    // 83 litres.
    FuelCapacity = 8000.0f * FuelTankSize.x * FuelTankSize.y * FuelTankSize.z;
  }
  e.Set(TankMass, TankPosition, FuelTankSize);
  AddMassElement(e, pass);
  // Seats.
  const float sx = SeatPosition.x, sy = SeatPosition.y, sz = SeatPosition.z;
  int steerAnim = 0, rearSeats = 0;
  GetLayoutFlags(&steerAnim, &rearSeats);
  AddPersonMass(sx, sy, sz, 0.2f, pass);
  if (steerAnim) AddPersonMass(-sx, sy, sz, 0.2f, pass);
  if (rearSeats)
    AddPersonMass(0.0f, RearSeatPosition.y, RearSeatPosition.z, std::fabs(sx) + 0.2f, pass);
  // Extra mass, a block of 2500 kg per cubic metre.
  if (ExtraMass > 0.0f) {
    const float h = 0.5f * std::cbrt(0.0004f * ExtraMass);
    Vec3 p = ExtraMassPosition;
    // Only the local copy is mirrored, so the stored position stays valid for the next pass.
    if (LeftHandDrive) p.x = -p.x;
    e.Set(ExtraMass, p, Vec3{h, h, h});
    AddMassElement(e, pass);
  }
  // Spare wheel.
  if ((DefFlags & DefSpareWheelMass) && WheelCount > 0) {
    const Axle& a = Axles[Wheels[0].AxleIndex];
    e.Set(Wheels[0].Mass, SparePosition, Vec3{a.TyreWidth / 2.0f, a.Radius, a.Radius});
    AddMassElement(e, pass);
  }
  // Hubs.
  for (int i = 0; i < WheelCount; ++i) {
    const Wheel& w = Wheels[i];
    const Axle& a = Axles[w.AxleIndex];
    const float m = t.HubMassFactor * EngineMass;
    const float h = w.SpringRate * 0.0000005f;
    HubMassSum += m;
    // The hub sits inboard of the tyre, its outer face against the tyre's inner side. With
    // RestTrackX 0.7, width 0.2, h 0.05 and Side 1 its centre is at x = 0.55.
    e.Set(m, Vec3{w.RestTrackX - (a.TyreWidth / 2.0f + h) * w.Side, w.Position.y, w.BaseHeight},
          Vec3{h, h, 0.2f});
    AddMassElement(e, pass);
  }
  // Taken before people are added; the wheels, which come after them, are added to it at the end.
  if (pass == 1) KerbMass = Mass;
  // Driver and passengers.
  if (DriverModel != -1) {
    AddPassengerMass(sx, sy, sz, pass);
    SeatFigures[0] = SeatPosition;
    // Two bits per seat, and either one fills it: bits 0-1 front, 2-3 rear at -ax, 4-5 rear
    // middle, 6-7 rear at +ax. The value 0x45 fills the front seat and both outer rear seats.
    const int seats = Setup ? Setup->Passengers : 0;
    const float ax = std::fabs(sx);
    if ((seats & 3) && steerAnim) AddPassengerMass(-sx, sy, sz, pass), SeatFigures[1] = Vec3{-sx, sy, sz};
    if (rearSeats) {
      const float ry = RearSeatPosition.y, rz = RearSeatPosition.z;
      if (seats >> 2 & 3) AddPassengerMass(-ax, ry, rz, pass), SeatFigures[2] = Vec3{-ax, ry, rz};
      // The middle seat is used only when the outer ones are at least 0.35 m from the centre line.
      if ((seats >> 4 & 3) && ax >= 0.35f) AddPassengerMass(0.0f, ry, rz, pass), SeatFigures[3] = Vec3{0, ry, rz};
      if (seats >> 6 & 3) AddPassengerMass(ax, ry, rz, pass), SeatFigures[4] = Vec3{ax, ry, rz};
    }
  }
  if (pass == 1) {
    // Everything so far except the wheels, so hubs and people count as sprung mass.
    SprungMass = Mass;
    SprungCentreOfMass = Mass > 0.0f ? gMoment * (1.0f / Mass) : Vec3{};
  }
  // Wheels.
  for (int i = 0; i < WheelCount; ++i) {
    const Wheel& w = Wheels[i];
    const Axle& a = Axles[w.AxleIndex];
    WheelMassSum += w.Mass;
    e.Set(w.Mass, w.Position, Vec3{a.TyreWidth / 2.0f, a.Radius, a.Radius});
    AddMassElement(e, pass);
  }
  if (pass == 1) {
    KerbMass += WheelMassSum;
    CarCentreOfMass = Mass > 0.0f ? gMoment * (1.0f / Mass) : Vec3{};
    CentreOfMass = CarCentreOfMass;
    BodyMass = Mass;
    TotalMass = Mass;
  } else if (pass == 2) {
    BodyInertia = AboutCentre(OriginInertia, BodyMass, CarCentreOfMass);
    Inertia = BodyInertia;
    InvertInto(BodyInertia, InverseInertia);
  }
}

// Adds the current fuel to the results of the two passes without running them again, so it is
// enough when only the fuel has changed.
void Car::ComputeMassProperties() {
  // 0.74 kg per litre: 50 litres weigh 37 kg.
  const float mf = Fuel * 0.74f;
  const Vec3 t = TankPosition, s = FuelTankSize;
  Mass = BodyMass + mf;
  CentreOfMass = Mass > 0.0f ? (CarCentreOfMass * BodyMass + t * mf) * (1.0f / Mass) : CarCentreOfMass;
  // Works on a copy, so repeated calls do not pile fuel upon fuel. The fuel is spread over the
  // whole tank box however little is left.
  Matrix3 I = OriginInertia;
  I.m[0] += mf * (t.y * t.y + t.z * t.z) + mf / 3.0f * (s.y * s.y + s.z * s.z);
  I.m[4] += mf * (t.x * t.x + t.z * t.z) + mf / 3.0f * (s.x * s.x + s.z * s.z);
  I.m[8] += mf * (t.x * t.x + t.y * t.y) + mf / 3.0f * (s.x * s.x + s.y * s.y);
  I.m[1] -= mf * t.x * t.y, I.m[3] = I.m[1];
  I.m[2] -= mf * t.x * t.z, I.m[6] = I.m[2];
  I.m[5] -= mf * t.y * t.z, I.m[7] = I.m[5];
  // Mass and CentreOfMass must already include the fuel here, to match the inertia being moved.
  Inertia = AboutCentre(I, Mass, CentreOfMass);
  InvertInto(Inertia, InverseInertia);
}
