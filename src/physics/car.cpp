/*
 * Creates and frees the car with what it owns, resets groups of its state, sets its wing terms and
 * reads the point, link and wheel-part records of a definition. The constructor makes the follower
 * and the level meshes, which the destructor deletes. The record readers take fields in stored
 * order, and the wheel-part reader also checks counts before it allocates.
 */
#include "physics/car.h"

#include <cmath>
#include <cstring>

#include "frame/binary_file.h"
#include "graphics/model_mesh.h"
#include "race/lap_data.h"

int PlayingReplayVersion = 0;

Car::Car() {
  Follower = new PathFollower{};
  CarEngine.Init();
  Inputs.Clear();
  StatusWord[0] = 'D';
  Init(1, 1, nullptr);
  Friction = 0.5f;
  EObject::Clear(&ObjectRecord);
  CarEngine.Reset();
  ClearAeroSum();
  ClearSteerState();
  ResetRaceState();
  for (ModelMesh*& node : LodMesh) {
    node = new ModelMesh();
    node->Reset();
  }
  ClearNames();
  HelmetSkin::Init(&Helmet);
  ClearModelState();
}

Car::~Car() {
  ReleaseModel(1);
  CloseRAF(this);
  for (ModelMesh*& node : LodMesh) {
    delete node;
    node = nullptr;
  }
  FreeContacts();
  EObject::Free(&ObjectRecord);
  FreePointsAndLinks();
  FreeDriverAnimations();
  delete[] Wheels;
  delete[] BuiltInSetups;
  delete[] ColourSchemes;
  delete[] RestContacts;
  CarEngine.Free();
  delete Follower;
}

void Car::FreePointsAndLinks() {
  delete[] CarPoints;
  delete[] CarLinks;
  // Null pointers and zero counts allow a second call, such as the destructor's after an earlier
  // free.
  CarPoints = nullptr;
  CarLinks = nullptr;
  CarPointCount = CarLinkCount = 0;
}

// Percentages above 100 count as full: 50 gives half of the capacity, 120 all of it.
void Car::SetFuelPercent(uint8_t percent) { Fuel = std::min(percent / 100.0f, 1.0f) * FuelCapacity; }

int Car::StartsWithTractionOff() const {
  return HasTractionControl && Setup && !(Setup->Flags & CarSetup::TractionOnBit);
}

void Car::ClearAeroSum() { memset(AeroSum, 0, sizeof AeroSum); }

void Car::ClearStatusFields() {
  memset(StatusWord, 0, sizeof StatusWord);
  BackwardSteps = 0;
}

void Car::ClearNames() {
  memset(ShortName, 0, sizeof ShortName);
  memset(LongName, 0, sizeof LongName);
}

void Car::AllLampsOff() {
  Headlights = BrakeLampOn = ReverseLampOn = FlashOn = IndicatorFlags = BlinkTimer = LimiterTimer = 0;
  for (int i = 0; i < 8; ++i) SetLampState(i, 0);
}

void Car::ClearSteerState() {
  SteerAngle = SteerRequest = PreviousSteerRequest = SteerRate = SteerTargetRate = SteerTarget = 0.0f;
  AligningTorque = AligningTorqueSum = 0.0f;
  TurnDirection = 0;
  TurnRadius = 0.0f;
  // The null test lets the constructor call this before there are wheels.
  for (Wheel* w = Wheels; w && w < Wheels + WheelCount; ++w) w->Steer = 0.0f;
}

void AeroElement::Clear() { memset(ForceSums, 0, sizeof ForceSums); }

void AeroElement::Reset() {
  Flags = 0;
  Angle = 0.0f;
  LiftTerm = LiftBase;
  DragTerm = DragBase;
  Factor = 0.0f;
  Position = Vec3{};
}

void AeroElement::SetFixed(const FixedVec& pos16) {
  // Without base lift the element is left as it was, so its active bit is not set here.
  if (LiftBase == 0.0f) return;
  Flags |= 1;
  Position = Vec3{pos16.x * FixedToFloat, pos16.y * FixedToFloat, pos16.z * FixedToFloat};
  LiftTerm = LiftBase;
  DragTerm = DragBase;
}

void AeroElement::SetWing(const FixedVec& pos16, float degrees) {
  if (LiftBase == 0.0f) return;
  Flags |= 1;
  Angle = degrees * Pi / 180.0f;
  Position = Vec3{pos16.x * FixedToFloat, pos16.y * FixedToFloat, pos16.z * FixedToFloat};
  // At 0 degrees both terms are a tenth of their bases; at 15 degrees lift is 0.5 x 1.03923 + 0.1
  // = 0.62 of its base and drag 0.134 x 1.8 + 0.1 = 0.34.
  LiftTerm = LiftBase * (std::sin(2.0f * Angle) * 1.03923f + 0.1f);
  DragTerm = ((1.0f - std::cos(2.0f * Angle)) * 1.8f + 0.1f) * DragBase;
}

float CarLink::ClampMass(float v) {
  if (v < 0.5f) return 0.5f;
  if (v > 40.0f) return 40.0f;
  // NaN fails both comparisons above and differs from itself, so it ends up as 0.5.
  return v == v ? v : 0.5f;
}

void CarLink::Set(int a, int b, float massPerMetre, float strength) {
  A = (int16_t)a;
  B = (int16_t)b;
  MassPerMetre = massPerMetre;
  Strength = strength;
  RodMass = 0.0f;
  Flags = 0;
}

void CarLink::Read(CarLink* l, BinaryFile& f) {
  const int a = f.ReadShort(), b = f.ReadShort();
  const float value = f.ReadFloat();
  const uint32_t flags = (uint32_t)f.ReadInt();
  l->Set(a, b, 0.0f, 0.0f);
  // Set clears the flags, so they go in after it.
  l->Flags = flags;
  // Bit 1 tells which meaning the one stored float has; the other field stays 0.
  if (flags & 2)
    l->Strength = value;
  else
    l->MassPerMetre = ClampMass(value);
}

void CarPoint::Read(CarPoint* p, BinaryFile& f) {
  p->Position.x = f.ReadInt();
  p->Position.y = f.ReadInt();
  p->Position.z = f.ReadInt();
  p->Strength = f.ReadFloat();
  p->Flags = (int16_t)f.ReadShort();
  p->Kind = (uint8_t)f.ReadByte();
  p->Spare = (uint8_t)f.ReadByte();
}

void CarPart::Clear() {
  delete[] Profile;
  Profile = nullptr;
  ProfileCount = 0;
  ColourTable::Free(&Colours);
  delete[] Faces;
  Faces = nullptr;
  FaceCount = 0;
}

// The count of records of a given size that can still follow in a memory
// image; streams are not limited.
static int Fits(const BinaryFile& f, long count, long size) {
  if (count < 0) return 0;
  if (f.Mode == BinaryFile::StreamMode) return count < 1000000;
  return count * size <= (long)(f.ReadEnd - f.ReadPtr);
}

int CarPart::Read(BinaryFile& f, int version) {
  Clear();
  const int n = f.ReadInt();
  // A point is two floats, 8 bytes, so 10 points need 80 bytes left in a memory image.
  if (f.PastEnd || !Fits(f, n, 8)) return 0;
  if (n) Profile = new float[n][2];
  ProfileCount = n;
  for (int i = 0; i < n; ++i) Profile[i][0] = f.ReadFloat(), Profile[i][1] = f.ReadFloat();
  if (!ColourTable::Read(&Colours, f, version)) return 0;
  const int faces = f.ReadInt();
  if (f.PastEnd || !Fits(f, faces, 8)) return 0;
  if (faces) Faces = new uint16_t[faces][4];
  FaceCount = faces;
  for (int i = 0; i < faces; ++i)
    for (int k = 0; k < 4; ++k) Faces[i][k] = (uint16_t)f.ReadShort();
  // A stream's length is not checked beforehand, so a short one may show only here, with the
  // arrays already allocated.
  return !f.PastEnd;
}

Vec3 CarImpact::UnitDirection() const {
  auto component = [this](int shift) {
    int v = (Direction >> shift) & 31;
    // Five-bit two's complement: 17 becomes -15 and so -1.0, while 15 gives 1.0.
    if (v & 16) v -= 32;
    return (float)v / 15.0f;
  };
  return Vec3{component(11), component(6), component(1)};
}
