// A cubic in 16.16 fixed point between two values with their end tangents:
// value(t) = a t^3 + b t^2 + c t + d for t in 0..1 (0..65536), each product
// a 16.16 multiplication.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct HermiteCubic {
  int32_t A{}, B{}, C{}, D{};

  void Set(int32_t p0, int32_t p1, int32_t m0, int32_t m1) {
    A = WrapAdd(WrapAdd(WrapSub(WrapAdd(p0, p0), WrapAdd(p1, p1)), m0), m1);
    B = WrapSub(WrapSub(WrapSub(WrapMul(p1, 3), WrapMul(p0, 3)), WrapAdd(m0, m0)), m1);
    C = m0;
    D = p0;
  }
  void SetLinear(int32_t p0, int32_t p1) {
    A = B = 0;
    C = WrapSub(p1, p0);
    D = p0;
  }
  // The same cubic in floats: out gets a, b, c, d.
  static void SetFloat(float out[4], float p0, float p1, float m0, float m1) {
    out[0] = 2.0f * p0 - 2.0f * p1 + m0 + m1;
    out[1] = 3.0f * p1 - 3.0f * p0 - 2.0f * m0 - m1;
    out[2] = m0;
    out[3] = p0;
  }
  int32_t Value(int32_t t) const {
    const int32_t t2 = FixedMul(t, t), t3 = FixedMul(t2, t);
    return WrapAdd(WrapAdd(WrapAdd(FixedMul(A, t3), FixedMul(B, t2)), FixedMul(C, t)), D);
  }

 private:
  static int32_t WrapMul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
};
