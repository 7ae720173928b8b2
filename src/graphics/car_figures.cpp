// The figures in a drawn car: the driver posed from the steering movement,
// turned with the look direction and leant with the sideways g-force, the
// passengers sitting, and their helmets painted with the car's helmet skin.
#include "graphics/car_figures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include <vector>

#include "frame/config_keys.h"
#include "graphics/animation.h"
#include "graphics/car_draw.h"
#include "graphics/clip_test.h"
#include "graphics/draw_batches.h"
#include "graphics/helmet.h"
#include "graphics/human_pose.h"
#include "graphics/human_system.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/model_mesh.h"
#include "graphics/textures.h"
#include "physics/car.h"
#include "world/world.h"

namespace {

// Rounds to the nearest unit: going from 0 to 65536 at 0.25 gives 16384.
int32_t Blend(int32_t a, int32_t b, float f) { return a + (int32_t)std::lround((double)(b - a) * f); }

// The first figure level whose distance reaches the detail distance, -1 none.
int FigureLevel(const FigureEntry& entry, int32_t detail) {
  // Levels are tried from 0 upwards and empty ones passed over. With far distances 10, 30 and 80,
  // a detail of 25 picks level 1 and one of 100 picks none.
  for (int k = 0; k < FigureLevels; ++k)
    if (entry.Levels[k] && entry.Levels[k]->FarDistance >= detail) return k;
  return -1;
}

// Looks to the side and leans with the sideways g-force: keys are the
// pose's keys copied for this frame's draw.
void AdjustDriver(const Car& car, FixedTransform* keys, int count) {
  // Key 0 is turned about the place of key 1, so a pose with fewer than two keys is left as it is.
  if (count < 2) return;
  const float g = std::clamp(car.GForce[0], -1.5f, 1.5f);
  // Type 0 leans the other way and twice as far: at the limit of 1.5 its tilt is -0.375, that of
  // the other types 0.1875.
  const float tilt = car.TypeIndex == 0 ? -g * 0.25f : g * 0.125f;
  FixedMatrix ry, rz, turn, m;
  FixedRotationY(ry, Angle16(tilt));
  FixedRotationZ(rz, Angle16(car.LookAngle));
  MultiplyFixedMatrices(ry, rz, turn);
  FixedTransform& head = keys[0];
  const FixedVec& pivot = keys[1].Translation;
  MultiplyFixedMatrices(turn, head.Matrix, m);
  head.Matrix = m;
  // Turning the matrix alone would spin the head in place, so its offset from the pivot is turned
  // too and added back to the pivot.
  FixedVec offset{head.Translation.x - pivot.x, head.Translation.y - pivot.y, head.Translation.z - pivot.z}, turned;
  FixedMatrixTimesVec(turn, offset, turned);
  head.Translation = FixedVec{pivot.x + turned.x, pivot.y + turned.y, pivot.z + turned.z};
  // Key 1 follows the look with half the angle and takes no tilt; its translation stays, as it is
  // the pivot.
  FixedRotationZ(rz, Angle16(car.LookAngle * 0.5f));
  MultiplyFixedMatrices(rz, keys[1].Matrix, m);
  keys[1].Matrix = m;
}

bool IsSkinTexture(const Texture* t) { return t && strncasecmp(t->name, "HEL_", 4) == 0; }

// Puts the skin's texture into the helmet materials for one draw, and back.
struct SkinSwap {
  Material* materials[16];
  Texture* saved[16];
  int count = 0;
  void Put(Material* m, Material* skin) {
    // Materials whose own texture is no helmet skin keep it, as do those past the sixteenth.
    if (!m || !skin || !skin->texture || !IsSkinTexture(m->texture) || count == 16) return;
    for (int i = 0; i < count; ++i)
      if (materials[i] == m) return;
    materials[count] = m;
    saved[count++] = m->texture;
    m->texture = skin->texture;
  }
  // Restores the textures when the swap goes out of scope, so shared materials carry the skin only
  // as long as this object lives.
  ~SkinSwap() {
    while (count > 0) --count, materials[count]->texture = saved[count];
  }
};

// Uses the level 0 node whatever level the figure has. Without a skin the node keeps its own
// textures.
void DrawHelmetNow(Car& car, const FixedTransform& t) {
  ModelMesh* node = static_cast<ModelMesh*>(HelmetNodes[0]);
  if (!node) return;
  SkinSwap swap;
  HelmetSkin* skin = CarHelmetSkin(car);
  for (int p = 0; p < node->PartCount; ++p) swap.Put(node->Parts[p].Mat, skin ? skin->Plain : nullptr);
  node->Draw(0, &t, nullptr);
  // Flushed while swap is still alive, so that queued triangles are drawn before the old textures
  // return.
  Flush3DBatch();
}

// One seated figure; returns nothing drawn when its place is out of view.
void DrawFigure(Car& car, const HumanPose& pose, const FixedTransform* keys, const Vec3& seat, int slot, int level,
                int drawFigure, int drawHelmet, int mode, int meshPath) {
  FigureEntry* entry = pose.Entry;
  ObjectNode* figure = entry ? entry->Levels[level] : nullptr;
  // inCar is the seat in car axes with a unit matrix (65536 is 1.0). It is kept apart from parent,
  // which goes on to camera space, because a stored helmet needs its place in the car.
  FixedTransform inCar{}, parent;
  SetFixedDiagonal(inCar.Matrix, 65536);
  inCar.Translation = FixedVec{FloatToFixed(seat.x), FloatToFixed(seat.y), FloatToFixed(seat.z)};
  ComposeFixedTransforms(car.ViewTransform, inCar, parent);
  if (drawFigure && figure && keys) {
    figure->DrawWithBones(&parent, keys, pose.KeyCount);
    Flush3DBatch();
  }
  // The helmet does not depend on drawFigure, so a car too far away for its figures can still show
  // helmets.
  if (!drawHelmet || !entry || !(entry->Flags & 1) || !keys || pose.KeyCount < 1 || !HelmetNodes[level]) return;
  FixedTransform turn{}, head, helmet;
  SetFixedMatrix(turn.Matrix, 65536, 0, 0, 0, -65536, 0, 0, 0, -65536);  // half a turn about x
  ComposeFixedTransforms(inCar, keys[0], head);
  ComposeFixedTransforms(head, turn, helmet);
  // Modes 2 and up on the mesh path only note the level and the place in the car under the
  // figure's slot; DrawStoredHelmets draws from these later.
  if (mode < 2 || !meshPath) {
    FixedTransform view;
    ComposeFixedTransforms(car.ViewTransform, helmet, view);
    DrawHelmetNow(car, view);
  } else {
    car.HelmetLevels[slot] = level;
    car.HelmetTransforms[slot] = helmet;
  }
}

}  // namespace

// Blends two neighbouring steering poses into DriverPose and returns the translation of key 0, or
// zeros when there is no pose or no key. Without steering frames the keys already held are used.
Vec3 Car::PoseDriver() {
  HumanPose* pose = DriverPose;
  if (!pose) return Vec3{};
  const Animation* a = SteerAnimation;
  const int n = a && a->Poses ? a->PoseCount : 0;
  if (n > 0 && a->KeyCount > 0) {
    if (pose->KeyCount != a->KeyCount) {
      HumanPose::Free(pose);
      pose->KeyCount = a->KeyCount;
      pose->Keys = new FixedTransform[a->KeyCount]();
    }
    int i0 = 0, i1 = 0;
    float f = 0.0f;
    if (n >= 2) {
      const float lock = Setup ? Setup->Lock * (Pi / 180.0f) : 0.0f;
      // Maps the angle from +lock to -lock onto poses 0 to n - 1. With 5 poses, +lock gives 0,
      // straight ahead 2 and -lock 4; without a lock the middle is used.
      const float p = lock > 0 ? (lock - SteerAngle) / (2 * lock) * (float)(n - 1) : 0.5f * (float)(n - 1);
      const float base = std::floor(p);
      f = p - base;
      // The double remainder keeps the index in range for a negative base: with 5 poses and p =
      // -0.25, base is -1, i0 is 4 and i1 is 0.
      i0 = (((int)base % n) + n) % n;
      i1 = (i0 + 1) % n;
    }
    const FixedTransform* k0 = a->Poses[i0].Keys;
    const FixedTransform* k1 = a->Poses[i1].Keys;
    for (int k = 0; k < a->KeyCount; ++k) {
      FixedTransform& out = pose->Keys[k];
      for (int j = 0; j < 9; ++j) out.Matrix.m[j] = Blend(k0[k].Matrix.m[j], k1[k].Matrix.m[j], f);
      out.Translation = FixedVec{Blend(k0[k].Translation.x, k1[k].Translation.x, f),
                                 Blend(k0[k].Translation.y, k1[k].Translation.y, f),
                                 Blend(k0[k].Translation.z, k1[k].Translation.z, f)};
    }
  }
  if (!pose->Keys || pose->KeyCount < 1) return Vec3{};
  const FixedVec& t = pose->Keys[0].Translation;
  return Vec3{FixedToFloatValue(t.x), FixedToFloatValue(t.y), FixedToFloatValue(t.z)};
}

void DrawCarFigures(Car& car, int mode, int32_t detail, int nearTest, int meshPath) {
  HumanPose* driver = car.DriverPose;
  if (!driver || !driver->Entry) return;
  car.PoseDriver();
  const Vec3 seat{car.LeftHandDrive ? -car.SeatPosition.x : car.SeatPosition.x, car.SeatPosition.y,
                  car.SeatPosition.z};
  FixedVec place;
  FixedTransform& v = car.ViewTransform;
  ApplyFixedTransform(v, FixedVec{FloatToFixed(seat.x), FloatToFixed(seat.y), FloatToFixed(seat.z)}, place);
  const int32_t centre[3] = {place.x, place.y, place.z};
  // One sphere of radius 2.0 round the driver's seat decides for the passengers as well.
  if (ClipTestSphere(centre, 0x20000) == 256) return;
  // The level chosen from the driver's entry also serves the passengers and the helmets.
  const int level = FigureLevel(*driver->Entry, detail);
  if (level < 0) return;
  const int show = mode == 1   ? CarDraw.ForceDisplay != 0
                   : mode == 2 ? Config::InternalShow == 0
                   : mode == 3 ? 1
                               : CarDraw.CustomDriver == 0;
  if (show) {
    // The look and lean turn a copy: a pose without steering frames is not
    // posed again next frame and must not turn further each time.
    std::vector<FixedTransform> keys(driver->Keys, driver->Keys ? driver->Keys + std::max(0, driver->KeyCount) : nullptr);
    if (level <= 1) AdjustDriver(car, keys.data(), (int)keys.size());
    DrawFigure(car, *driver, keys.empty() ? nullptr : keys.data(), seat, 0, level, nearTest, mode != 2, mode,
               meshPath);
  }
  // Slot 0 is the driver's, so passenger s takes slot and seat s + 1. Passengers are drawn even
  // when the driver is hidden.
  for (int s = 0; s < 4; ++s) {
    HumanPose* pose = car.SeatPoses[s];
    if (!pose || !pose->Entry || pose->Entry->Levels[level] == nullptr) continue;
    DrawFigure(car, *pose, pose->Keys, car.SeatFigures[s + 1], s + 1, level, nearTest, 1, mode, meshPath);
  }
}

void DrawStoredHelmets(Car& car) {
  if (!HelmetMesh) return;
  SkinSwap swap;
  HelmetSkin* skin = CarHelmetSkin(car);
  for (int p = 0; p < HelmetMesh->partCount; ++p)
    swap.Put(HelmetMesh->parts[p].material, skin ? skin->Environment : nullptr);
  for (int i = 0; i < Car::DrawnFigures; ++i) {
    const int level = car.HelmetLevels[i];
    if (level < 0 || level >= HelmetMesh->elementCount) continue;
    // The helmet's world matrix: its place in the car, then the car's axes and position.
    const FixedTransform& t = car.HelmetTransforms[i];
    Matrix4 local{}, world;
    // The fixed matrix is read transposed, to suit a matrix with its translation in row 3:
    // local.m[0][1] takes element 3.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) local.m[r][c] = FixedToFloatValue(t.Matrix.m[c * 3 + r]);
    local.m[3][0] = FixedToFloatValue(t.Translation.x);
    local.m[3][1] = FixedToFloatValue(t.Translation.y);
    local.m[3][2] = FixedToFloatValue(t.Translation.z);
    local.m[3][3] = 1.0f;
    MultiplyMatrix(&local, &world, &car.LightMatrix);
    HelmetMesh->MarkPlain(level);
    car.Light.atlas = CurrentWorld ? CurrentWorld->CarLightMap : nullptr;
    HelmetMesh->Draw(&world, &car.Light, 0);
    // Emptied after drawing, so a helmet is not drawn again unless DrawCarFigures stores it anew.
    car.HelmetLevels[i] = -1;
  }
}
