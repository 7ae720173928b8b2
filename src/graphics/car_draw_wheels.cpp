// The wheels of a drawn car: each wheel turned by its steering and spin,
// its rim and hub part objects, its tyre swept from the axle's profile, and
// the spare wheel of cars that carry one in sight.
#include <cmath>

#include "frame/config_keys.h"
#include "graphics/car_draw.h"
#include "graphics/clip_test.h"
#include "graphics/draw_batches.h"
#include "graphics/model_mesh.h"
#include "graphics/render_states.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "platform/gpu_types.h"

// Either of bits 2 and 4 in LowResWheels forces the plain wheel at every distance.
int WheelDetailFor(int32_t d) { return d <= 0x200000 && (Config::LowResWheels & 6) == 0 ? 1 : 2; }

namespace {

// A 3x3 float matrix from its three columns.
Matrix3 FromColumns(const Vec3& c0, const Vec3& c1, const Vec3& c2) {
  return Matrix3{{c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z}};
}

Vec3 Column(const Matrix3& m, int c) { return Vec3{m.m[c], m.m[3 + c], m.m[6 + c]}; }

Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 out;
  a.Multiply(b, out);
  return out;
}

Matrix3 FloatOf(const FixedMatrix& f) {
  Matrix3 m;
  m.SetFromFixed(f);
  return m;
}

FixedTransform FixedOf(const Matrix3& rotation, const Vec3& centre) {
  FixedTransform t;
  rotation.ToFixed(t.Matrix);
  t.Translation = ToFixed(centre);
  return t;
}

// In camera space: where the wheel is and how it is turned.
struct WheelPlace {
  Matrix3 rotation;  // column 0 the axle out of the wheel
  Vec3 centre;       // metres
};

WheelPlace ToView(const FixedTransform& transform, const Matrix3& inCar, const Vec3& centreInCar) {
  const Matrix3 view = FloatOf(transform.Matrix);
  Vec3 c;
  view.TimesVec(centreInCar, c);
  const Vec3 t{FixedToFloatValue(transform.Translation.x), FixedToFloatValue(transform.Translation.y),
               FixedToFloatValue(transform.Translation.z)};
  return WheelPlace{Multiply(view, inCar), c + t};
}

int InView(const Vec3& centre, int32_t radius) {
  if (GarageViewLift) return 1;
  const FixedVec c = ToFixed(centre);
  const int32_t p[3] = {c.x, c.y, c.z};
  return ClipTestSphere(p, radius) != 256;
}

void DrawPartObject(ObjectNode* part, const WheelPlace& at, float hubOffset) {
  if (!part) return;
  const Vec3 axle = Column(at.rotation, 0);
  // The part sits on the axle line, moved out from the wheel's centre by the hub offset; column 0
  // must therefore point outwards, which DrawCarWheels arranges for left wheels.
  FixedTransform parent = FixedOf(at.rotation, at.centre + axle * hubOffset);
  part->Draw(1, &parent, nullptr);
  Flush3DBatch();
}

// The layout matches the car's LightMatrix: the wheel's axes in world space as rows, then the
// position in metres.
void StoreDrawMatrix(const Car& car, Wheel& w, const Matrix3& inCar, const Vec3& centreInCar) {
  const Matrix3 world = Multiply(car.Orientation, inCar);
  Vec3 c;
  car.Orientation.TimesVec(centreInCar, c);
  for (int r = 0; r < 3; ++r) {
    const Vec3 axis = Column(world, r);
    w.DrawMatrix[r * 4 + 0] = axis.x, w.DrawMatrix[r * 4 + 1] = axis.y, w.DrawMatrix[r * 4 + 2] = axis.z;
    w.DrawMatrix[r * 4 + 3] = 0.0f;
  }
  w.DrawMatrix[12] = FixedToFloatValue(car.Position.x) + c.x;
  w.DrawMatrix[13] = FixedToFloatValue(car.Position.y) + c.y;
  w.DrawMatrix[14] = FixedToFloatValue(car.Position.z) + c.z;
  w.DrawMatrix[15] = 1.0f;
}

}  // namespace

void Car::DrawCarWheels(const FixedTransform& transform, int32_t d) {
  const int detail = WheelDetailFor(d);
  // The profiles stay with the car and are rebuilt only when the detail changes, as when it
  // crosses the 32 m limit; both axles have to match.
  if (Axles[0].ProfileMode != detail || Axles[1].ProfileMode != detail) BuildTyreMeshes(detail);
  const int logo = Setup ? Setup->TyreBrand : 0;
  const int outerOnly = (DefFlags & DefOuterTyreSide) != 0;
  // In the garage's lifted view only the tyres move along the camera's z; the part objects keep
  // the true centre.
  const float lift = GarageViewLift ? 1000.0f : 0.0f;
  for (int i = 0; i < WheelCount; ++i) {
    Wheel& w = Wheels[i];
    const int front = w.AxleIndex != 0;
    const Axle& axle = Axles[front];
    // The tread's sideways displacement, outwards, bulges the drawn tyre.
    w.DeformScale = w.Side * w.LatDisplacement;
    // The unsteered wheel: its spin axis with the camber, then its spin.
    const Vec3 a = w.SpinAxis;
    // This is perpendicular to the axle in the car's x-z plane. An axle of (1, 0, 0) gives up (0,
    // 0, 1) and a cross product of (0, 1, 0), so the base matrix is the identity.
    const Vec3 up{-a.z, 0.0f, a.x};
    Matrix3 spin, steer;
    spin.SetAxisAngle(a, -w.Rotation);
    steer.SetAxisAngle(w.KingpinAxis, w.Steer);
    // The base frame is spun first and steered afterwards, so the steering carries the spin axis
    // with it.
    Matrix3 inCar = Multiply(Multiply(steer, spin), FromColumns(a, Cross(up, a), up));
    Vec3 centre = w.HubPoint;
    // The extra length is laid along the steered y axis; at zero steer it moves the hub straight
    // along y.
    if (front && WheelbaseExtra != 0.0f) centre += Times(steer, Vec3{0, 1, 0}) * WheelbaseExtra;
    const int left = w.Side < 0;
    // Negating column 0 makes a left wheel's axle point outwards, but it also mirrors the matrix
    // and reverses the triangle winding, which is why culling is switched around the tyre below.
    if (left)
      for (int r = 0; r < 3; ++r) inCar.m[r * 3] = -inCar.m[r * 3];
    // The matrix is stored before the view test, so a wheel that is skipped still has this frame's
    // placement.
    StoreDrawMatrix(*this, w, inCar, centre);
    const WheelPlace at = ToView(transform, inCar, centre);
    if (!InView(at.centre, axle.BoundRadius)) continue;
    // Rear slots are 0 to 2 and front slots 3 to 5, each ordered left, centre, right. A front
    // right wheel uses slot 5 here and slot 11 for its second object.
    const int slot = 3 * front + (w.Side > 0 ? 2 : w.Side < 0 ? 0 : 1);
    if (left) SetRenderStateCached(RS_CULLMODE, CULL_CW);
    // This object appears only within 12 m and shares the tyre's mirrored culling. The second is
    // drawn within 32 m, after normal culling is back.
    if (detail == 1 && d < 0xc0000) DrawPartObject(CarPartSlot(*this, slot), at, axle.HubOffset);
    w.DrawTyre(*this, at.rotation, at.centre + Vec3{0, 0, lift}, w.Side == 0 ? 0.0f : axle.HubOffset, axle, 1, 1,
               logo, outerOnly);
    if (left) SetRenderStateCached(RS_CULLMODE, CULL_CCW);
    if (d < 0x200000) DrawPartObject(CarPartSlot(*this, 6 + slot), at, axle.HubOffset);
  }
  if (!(DefFlags & DefSpareWheelDrawn) || WheelCount < 1) return;
  Wheel& w = Wheels[0];
  const Axle& axle = Axles[w.AxleIndex != 0];
  const float s = std::sin(SpareAngle), c = std::cos(SpareAngle);
  // Both vectors are of unit length and at right angles in the car's y-z plane. At angle 0 the
  // axle points straight up and the spare lies flat. The frame is not mirrored, so culling stays
  // as it is.
  const Vec3 a{0, -s, c}, along{0, c, s};
  const WheelPlace at = ToView(transform, FromColumns(a, along, Cross(a, along)), SparePosition);
  if (!InView(at.centre, axle.BoundRadius)) return;
  // The spare borrows wheel 0 and its axle's tyre profile, with no hub offset and no part objects.
  w.DrawTyre(*this, at.rotation, at.centre + Vec3{0, 0, lift}, 0.0f, axle, 1, 0, logo, outerOnly);
}
