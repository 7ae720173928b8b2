/*
 * Turns limb angles into orientation matrices and moves the poses of a whole body array into and
 * out of fixed-point transforms. Transform i belongs to body i, so a caller's buffer must hold at
 * least BodyCount entries. Interpolation writes its blend straight into the bodies.
 */
#include "graphics/body_array.h"

#include <cmath>

LimbBody::LimbBody() {
  Init(1, 1, nullptr);
  Stiffness = 18000.0f;  // hardness
  Friction = 0.5f;
  Damping = 250.0f;
  AllocateContacts(8, 0);
}

void LimbOrientation(float a, float b, float c, Matrix3* out) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const double cc = std::cos(c), sc = std::sin(c);
  // This is the rotation by c about y, then b about x, then a about z; zero angles give the
  // identity.
  const double m[9] = {cc * ca - sa * sc * sb, -sa * cb, sa * cc * sb + sc * ca,
                       cc * sa + ca * sc * sb, ca * cb,  sc * sa - ca * cc * sb,
                       -sc * cb,               sb,       cc * cb};
  for (int i = 0; i < 9; ++i) out->m[i] = (float)m[i];
}

FixedTransform* BodyArray::ExportTransforms(BodyArray* array) {
  // An empty array still gets one element.
  FixedTransform* out = new FixedTransform[array->BodyCount > 0 ? array->BodyCount : 1];
  GetTransforms(array, out);
  return out;
}

void BodyArray::GetTransforms(BodyArray* array, FixedTransform* out) {
  for (int i = 0; i < array->BodyCount; ++i) {
    const LimbBody& body = array->Bodies[i];
    body.Orientation.ToFixed(out[i].Matrix);
    out[i].Translation = body.Position;
  }
}

void BodyArray::SetTransforms(BodyArray* array, const FixedTransform* transforms) {
  for (int i = 0; i < array->BodyCount; ++i) {
    array->Bodies[i].Orientation.SetFromFixed(transforms[i].Matrix);
    array->Bodies[i].Position = transforms[i].Translation;
  }
}

static int32_t Between(int32_t a, int32_t b, float t) {
  // Working in double keeps b - a from overflowing; from 0 to 65536 at t = 0.25 gives 16384.
  return RoundToInt((double)a + ((double)b - (double)a) * t);
}

void BodyArray::InterpolateTransforms(BodyArray* array, const FixedTransform* a, const FixedTransform* b, float t) {
  for (int i = 0; i < array->BodyCount; ++i) {
    Matrix3 ma, mb;
    ma.SetFromFixed(a[i].Matrix);
    mb.SetFromFixed(b[i].Matrix);
    LimbBody& body = array->Bodies[i];
    for (int k = 0; k < 9; ++k) body.Orientation.m[k] = ma.m[k] + (mb.m[k] - ma.m[k]) * t;
    body.Position = FixedVec{Between(a[i].Translation.x, b[i].Translation.x, t),
                             Between(a[i].Translation.y, b[i].Translation.y, t),
                             Between(a[i].Translation.z, b[i].Translation.z, t)};
  }
}

// Both arrays belong to the BodyArray; resetting it to empty makes a second call harmless.
void BodyArray::Free(BodyArray* array) {
  delete[] array->Bodies;
  delete[] array->Joints;
  *array = BodyArray();
}
