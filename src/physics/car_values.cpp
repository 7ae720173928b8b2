// Per-car values: the car's model and skin names, colours, helmet and the
// ranges of the setup values that the garage offers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "frame/config_keys.h"
#include "frame/file_helpers.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "net/skin_downloads.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "world/world.h"

// Copies the body's contact points in their local coordinates. The old array is freed first, so
// repeated calls are possible, and with no points RestContacts stays null.
void Car::SaveRestContacts() {
  delete[] RestContacts;
  RestContacts = nullptr;
  RestContactCount = RigidBody::PointCount;
  if (RestContactCount > 0) {
    RestContacts = new Vec3[RestContactCount];
    for (int i = 0; i < RestContactCount; ++i) RestContacts[i] = RigidBody::Points[i].Local;
  }
}

// A heavier body gets a smaller scale and so stiffer steering: 1000 gives scale 1, while 4000
// gives 0.5, stiffness 40000 and damping 400. BodyMass must be set and above 0 beforehand.
void Car::ComputeSteerScale() {
  SteerScale = std::sqrt(1000.0f / BodyMass);
  SteerStiffness = 20000.0f / SteerScale;
  SteerDamping = 200.0f / SteerScale;
}

void Car::GetTyreTypeRange(int* min, int* max) const {
  switch (TypeIndex) {
    case 0: *min = 0, *max = 7; break;
    case 2: *min = 5, *max = 7; break;
    case 4:
    case 10: {
      // The range is one type either side of the first built-in setup's: type 3 there offers 2 to
      // 4.
      const int t = SetupCount ? BuiltInSetups[0].Setup.Axles[0].TyreType : 0;
      *min = t - 1, *max = t + 1;
      break;
    }
    case 5: *min = 1, *max = 3; break;
    case 6: case 7: case 8: case 9: case 11: *min = 0, *max = 2; break;
    default: *min = 4, *max = 7; break;
  }
}

// Half to one and a half times the built-in pressure, with halves rounded away from zero: 181
// gives 91 to 272. The left tyre's value stands for the axle.
void Car::GetTyrePressureRange(int axle, int* min, int* max) const {
  const int p = SetupCount ? BuiltInSetups[0].Setup.Axles[axle].PressureLeft : 0;
  *min = (int)std::lround(0.5 * p);
  *max = (int)std::lround(1.5 * p);
}

void Car::GetRideHeightRange(int axle, float* min, float* max) const {
  const float n = SetupCount ? BuiltInSetups[0].Setup.Axles[axle].RideHeight : 0.0f;
  // The range reaches equally far both ways, by the distance from the built-in height to the
  // travel but at most 0.08: height 0.15 with travel 0.2 gives 0.10 to 0.20.
  const float d = std::min(std::fabs(Axles[axle].Travel - n), 0.08f);
  *min = n - d;
  *max = n + d;
}

void Car::GetLayoutFlags(int* steerAnim, int* rearSeats) const {
  *steerAnim = (DefFlags & DefSteerAnimation) && std::fabs(SeatPosition.x) > 0.2f;
  *rearSeats = (DefFlags & DefRearSeats) != 0;
}

float Car::GetLoadedWeight() const {
  const float g = CurrentWorld ? CurrentWorld->Gravity : -9.81f;
  // The top speed that the power reaches against the drag, at most 200 m/s
  // (a car without drag would otherwise give infinity times no lift).
  const float power = CarEngine.MaxPower * DrivetrainEfficiency;
  float v = 200.0f;
  // Drag power grows with the cube of speed, hence the cube root: a power of 200000 and a drag sum
  // of 0.4 give about 79 m/s.
  if (AeroSum[2] > 0.0f && power > 0.0f) v = std::min(200.0f, std::cbrt(power / AeroSum[2]));
  if (!(power > 0.0f)) v = 0.0f;
  const float seats = (DefFlags & DefRearSeats) ? 5.0f : 2.0f;
  // Gravity is negative, so the leading minus makes the weight positive. Each seat counts 70 kg:
  // two seats and a KerbMass of 1000 weigh 1140 * 9.81, about 11183, before the aero part.
  return -(v * v * AeroSum[3] + (seats * 70.0f + KerbMass) * g);
}

void Car::GetBrakeTorqueRange(float* min, float* max) const {
  *max = GetLoadedWeight() * Axles[1].Radius * 0.41f;
  *min = 0.24f * *max;
}

// For positive x the result lies above x: with step 10000, 25000 gives 30000, and an exact 20000
// also gives 30000.
float RoundUpTo(float x, float step) { return (std::trunc(x / step) + 1.0f) * step; }

void Car::GetSuspensionRanges(float* stiffMin, float* stiffMax, float* dampMin, float* dampMax,
                              float* antiRollMax) const {
  // A loaded weight of 12000 gives stiffness 14000 to 140000, damping 1400 to 14000 and anti-roll
  // up to 100000. The anti-roll limit builds on the rounded stiffness, so that must be worked out
  // first.
  const float w = GetLoadedWeight();
  *stiffMax = RoundUpTo(11.0f * w, 10000.0f);
  *stiffMin = 0.1f * *stiffMax;
  *dampMax = RoundUpTo(1.1f * w, 1000.0f);
  *dampMin = 0.1f * *dampMax;
  *antiRollMax = RoundUpTo(0.666f * *stiffMax, 10000.0f);
}

void Car::SetHelmet(const char* name, int value) {
  HelmetValue = value;
  CopyStringPadded(HelmetName, name, 16);
}

static void ColourCells(ColourTable& table, const Colour4* colours) {
  for (int i = 0; i < table.Rows * table.Columns; ++i) {
    ColourCell& c = table.Cells[i];
    // Codes M1 to M4, in either case, take colours 0 to 3; other cells keep theirs. Resolve runs
    // after the loop so that it sees the new colours.
    if ((c.Code[0] == 'M' || c.Code[0] == 'm') && c.Code[1] >= '1' && c.Code[1] <= '4')
      c.Colour = colours[c.Code[1] - '1'];
  }
  ColourTable::Resolve(&table, 0);
}

static void ColourObjects(EObject* o, const Colour4* colours) {
  ColourCells(o->Colours, colours);
  for (int i = 0; i < o->ChildCount; ++i) ColourObjects(&o->Children[i], colours);
}

void Car::ApplyBodyColours() {
  if (Model && Colours) ColourObjects(Model, Colours->First);
}

// Renames the textures flagged as carrying the car's skin, through the whole tree of child
// objects, and cuts the name to the field's size.
static void NameSkins(EObject* o, const char* name) {
  for (int i = 0; i < o->Textures.Count; ++i) {
    ModelTexture& t = o->Textures.Items[i];
    if (t.Flags & ModelTexture::CarCodeBit) snprintf(t.Name, sizeof t.Name, "%.*s", (int)sizeof t.Name - 1, name);
  }
  for (int i = 0; i < o->ChildCount; ++i) NameSkins(&o->Children[i], name);
}

void Car::SetSkinTextureNames(int useDefault) {
  if (!Model) return;
  // The first scheme is the default, and "DEFAULT" serves a car with no schemes.
  const char* scheme = useDefault || !Colours ? (ColourCount ? ColourSchemes[0].Name : "DEFAULT") : Colours->Name;
  char name[32];
  snprintf(name, sizeof name, "%.3s_%.15s", CarCode, scheme);
  NameSkins(Model, name);
  ApplyBodyColours();
}

int Car::IsSkinMissing() const {
  // The first scheme is never reported as missing, and the pointer comparison catches it before
  // any file is looked up.
  if (!Colours || !ColourCount || Colours == &ColourSchemes[0]) return 0;
  // The extra zero byte ends a name that fills all 16 bytes.
  char scheme[17] = {};
  memcpy(scheme, Colours->Name, 16);
  // A scheme name may come from another player: only a plain name is a path.
  if (!strncasecmp(scheme, ColourSchemes[0].Name, 16) || !IsPlainFileName(scheme)) return 0;
  char path[64];
  snprintf(path, sizeof path, "data\\skins\\%.3s_%s.jpg", CarCode, scheme);
  // A skin in this folder counts whatever its age; only the one in skins_x has to be fresh.
  if (FileExists(path)) return 0;
  snprintf(path, sizeof path, "data\\skins_x\\%.3s_%s.jpg", CarCode, scheme);
  if (FileExists(path)) {
    // File times are minutes since 1601; a downloaded skin is fresh while it
    // is newer than the older of the car's and the global refresh times.
    const uint32_t limit = (uint32_t)SkinLimit < SkinRefreshTime ? (uint32_t)SkinLimit : SkinRefreshTime;
    if (FileTimeMinutes(path) >= limit) return 0;
  }
  if (!Config::AutoGetSkins || !SkinDownloadsPossible || DedicatedMode) return 0;
  return 1;
}
