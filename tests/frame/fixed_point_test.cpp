#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "frame/constants.h"
#include "frame/fixed_point.h"

namespace {

class FixedPoint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildTrigTables();
    InitFixedIdentity();
  }
};

// The product rule shifts toward minus infinity and keeps the low 32 bits.
TEST_F(FixedPoint, ProductRounding) {
  struct Case {
    int32_t a, b, expected;
  } cases[] = {
      {1, -1, -1},                      // -1/65536 becomes -1, not 0
      {1, 1, 0},                        // +1/65536 becomes 0
      {-65536, 3, -3},                  // exact
      {-3, 32768, -2},                  // -1.5 units floors to -2
      {3, 32768, 1},                    // 1.5 units floors to 1
      {INT32_MIN, 65536, INT32_MIN},    // -32768.0 x 1.0
      {INT32_MAX, 65536, INT32_MAX},    // 32767.99998 x 1.0
      {INT32_MIN, INT32_MIN, 0},        // 2^62 >> 16 = 2^46, low 32 bits 0
      {INT32_MAX, INT32_MAX, -65536},   // (2^62 - 2^32 + 1) >> 16, low 32 bits
      {INT32_MIN, -65536, INT32_MIN},   // 32768.0 wraps to -32768.0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedMul(c.a, c.b), c.expected) << c.a << " x " << c.b;
    EXPECT_EQ(FixedDot3(c.a, c.b, 0, 0, 0, 0), c.expected) << c.a << " x " << c.b;
  }
  // Three terms are summed in 64 bits before the single shift.
  EXPECT_EQ(FixedDot3(1, -1, 1, -1, 1, 1), -1);  // -1/65536 overall
  EXPECT_EQ(FixedMul(1, -1) + FixedMul(1, -1) + FixedMul(1, 1), -2);
  // Sums of three 2^62 products pass the signed 64-bit range and wrap.
  EXPECT_EQ(FixedDot3(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN),
            (int32_t)(uint32_t)(((uint64_t)3 << 62) >> 16));
}

TEST_F(FixedPoint, FloatToFixedRoundsToEvenAndSaturatesToMin) {
  struct Case {
    float f;
    int32_t expected;
  } cases[] = {
      {1.0f, 65536},
      {-1.0f, -65536},
      {0.5f / 65536, 0},                 // half a unit: tie to even 0
      {1.5f / 65536, 2},                 // tie to even 2
      {-0.5f / 65536, 0},
      {-1.5f / 65536, -2},
      {-2.5f / 65536, -2},
      {0.75f / 65536, 1},
      {-0.75f / 65536, -1},
      {32767.0f, 32767 * 65536},
      {-32768.0f, INT32_MIN},
      {32768.0f, INT32_MIN},             // out of range
      {-32769.0f, INT32_MIN},
      {1e30f, INT32_MIN},
      {INFINITY, INT32_MIN},
      {-INFINITY, INT32_MIN},
      {NAN, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToFixed(c.f), c.expected) << c.f;
  EXPECT_EQ(RoundToInt(2147483647.4), INT32_MAX);
  EXPECT_EQ(RoundToInt(2147483647.5), INT32_MIN);
  EXPECT_EQ(RoundToInt(-2147483648.4), INT32_MIN);
  EXPECT_EQ(FixedToFloatValue(-98304), -1.5f);
}

TEST_F(FixedPoint, LengthsAndNormalising) {
  EXPECT_EQ(IntLength2(3, 4), 5);
  EXPECT_EQ(IntLength3(1, 1, 1), 2);
  EXPECT_EQ(IntLength3(INT32_MIN, 0, 0), INT32_MIN);  // 2^31 is out of range
  EXPECT_EQ(IntLength3(INT32_MAX, 0, 0), INT32_MIN);  // rounded to the float 2^31
  EXPECT_EQ(IntLength2(-30000, 40000), 50000);

  FixedVec zero{0, 0, 0};
  EXPECT_EQ(NormaliseFixedVec(zero), 0);
  EXPECT_EQ(zero.x, 0);
  FixedVec v{3, 4, 0};
  EXPECT_EQ(NormaliseFixedVec(v), 1);
  EXPECT_EQ(v.x, 39321);  // 196608 / 5 truncated
  EXPECT_EQ(v.y, 52428);
  FixedVec neg{-3, -4, 0};
  NormaliseFixedVec(neg);
  EXPECT_EQ(neg.x, -39321);  // truncated toward zero, not floored
  EXPECT_EQ(neg.y, -52428);

  struct Case {
    FixedVec in, expected;
  } cases[] = {
      {{255, 0, 0}, {0, 0, 65536}},
      {{256, 0, 0}, {65536, 0, 0}},
      {{0, -1000, 0}, {0, -65536, 0}},
      {{0, 0, 0}, {0, 0, 65536}},
      {{INT32_MIN, 0, 0}, {0, 0, 65536}},  // length out of range
  };
  for (const Case& c : cases) {
    FixedVec out;
    GetNormalisedFixedVec(c.in, out);
    EXPECT_EQ(out.x, c.expected.x);
    EXPECT_EQ(out.y, c.expected.y);
    EXPECT_EQ(out.z, c.expected.z);
  }
}

TEST_F(FixedPoint, CrossNormalisedDistanceAndMaxLength) {
  FixedVec out;
  FixedCrossNormalised(FixedUnitX, FixedUnitY, out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, 65536);
  FixedCrossNormalised(FixedVec{100, 200, 300}, FixedVec{-200, -400, -600}, out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, 0);
  FixedCrossNormalised(FixedVec{INT32_MAX, 0, 0}, FixedVec{0, INT32_MIN, 0}, out);
  EXPECT_EQ(out.z, -65536);

  EXPECT_FLOAT_EQ(FixedDistanceMetres(FixedVec{0, 0, 0}, FixedVec{3 * 65536, -4 * 65536, 0}), 5.0f);
  // Differences wrap at 32 bits: the two ends of the range are one unit apart.
  EXPECT_FLOAT_EQ(FixedDistanceMetres(FixedVec{INT32_MAX, 0, 0}, FixedVec{INT32_MIN, 0, 0}), 1.0f / 65536);

  float max = 1.0f;
  UpdateMaxSquaredLength(&max, FixedVec{65536, 0, 0});
  EXPECT_EQ(max, 1.0f);
  UpdateMaxSquaredLength(&max, FixedVec{0, 2 * 65536, -65536});
  EXPECT_EQ(max, 5.0f);
}

TEST_F(FixedPoint, MatricesRotationsAndTransforms) {
  const FixedVec p{123456, -7, INT32_MIN};
  FixedVec out;
  FixedMatrixTimesVec(IdentityFixedMatrix, p, out);
  EXPECT_EQ(out.x, p.x);
  EXPECT_EQ(out.y, p.y);
  EXPECT_EQ(out.z, p.z);
  ApplyFixedTransform(IdentityFixedTransform, p, out);
  EXPECT_EQ(out.x, p.x);
  EXPECT_EQ(out.z, p.z);

  FixedMatrix tiny;
  SetFixedDiagonal(tiny, 1);
  FixedMatrixTimesVec(tiny, FixedVec{-1, 1, -65537}, out);
  EXPECT_EQ(out.x, -1);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, -2);

  FixedMatrix rz;
  FixedRotationZ(rz, 16384);
  FixedMatrixTimesVec(rz, FixedUnitX, out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 65536);
  FixedRotationZ(rz, 16384 + 65536);  // only the low 16 bits count
  FixedMatrixTimesVec(rz, FixedUnitX, out);
  EXPECT_EQ(out.y, 65536);

  // Written-out Rx(a) Ry(b) against the product of the two matrices.
  for (uint32_t a : {0u, 1000u, 20000u, 50000u}) {
    for (uint32_t b : {0u, 7u, 33000u, 65535u}) {
      FixedMatrix xy, rx, ry, product;
      FixedRotationXY(xy, a, b);
      FixedRotationX(rx, a);
      FixedRotationY(ry, b);
      MultiplyFixedMatrices(rx, ry, product);
      for (int i = 0; i < 9; ++i) {
        // The written-out form negates after the shift, the product before it.
        EXPECT_LE(std::abs(xy.m[i] - product.m[i]), 1) << a << " " << b << " " << i;
      }
      EXPECT_EQ(xy.m[5], -FixedMul(SinTable[a], CosTable[b]));
    }
  }

  FixedMatrix zxy, zx;
  FixedRotationZXY(zxy, 16384, 0, 0);
  FixedRotationZX(zx, 16384, 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(zxy.m[i], zx.m[i]);
  EXPECT_EQ(zxy.m[1], -65536);

  // Compose: applying a after b equals applying the composition.
  FixedTransform a, b, ab;
  FixedMatrix ma, mb;
  FixedRotationZXY(ma, 1234, 5678, 9012);
  FixedRotationZ(mb, 40000);
  SetFixedTransform(a, ma, FixedVec{65536 * 10, -5, 77});
  SetFixedTransform(b, mb, FixedVec{-65536 * 3, 65536, 0});
  ComposeFixedTransforms(a, b, ab);
  FixedVec q{65536 * 2, 65536 * 5, -65536}, viaB, twice, once;
  ApplyFixedTransform(b, q, viaB);
  ApplyFixedTransform(a, viaB, twice);
  ApplyFixedTransform(ab, q, once);
  // Matrix entries are exact to one unit, so metres of offset give a few units.
  EXPECT_LE(std::abs(twice.x - once.x), 16);
  EXPECT_LE(std::abs(twice.y - once.y), 16);
  EXPECT_LE(std::abs(twice.z - once.z), 16);

  // The inverse takes the point back within rounding, also in place.
  FixedVec back = twice;
  InverseApplyFixedTransform(a, back, back);
  EXPECT_LE(std::abs(back.x - viaB.x), 16);
  EXPECT_LE(std::abs(back.y - viaB.y), 16);
  EXPECT_LE(std::abs(back.z - viaB.z), 16);

  // Translations wrap rather than overflow.
  FixedTransform shift;
  SetFixedTransform(shift, IdentityFixedMatrix, FixedVec{1, 0, 0});
  ApplyFixedTransform(shift, FixedVec{INT32_MAX, 0, 0}, out);
  EXPECT_EQ(out.x, INT32_MIN);
}

TEST_F(FixedPoint, AngleTablesAgainstDoubleReference) {
  EXPECT_EQ(CosTable[0], 65536);
  EXPECT_EQ(SinTable[0], 0);
  EXPECT_EQ(SinTable[16384], 65536);
  EXPECT_EQ(CosTable[32768], -65536);
  EXPECT_EQ(SinTable[49152], -65536);
  int worst = 0;
  for (int i = 0; i < 65536; ++i) {
    const double angle = i * (2.0 * M_PI / 65536.0);
    worst = std::max(worst, std::abs(SinTable[i] - (int)std::lround(std::sin(angle) * 65536.0)));
    worst = std::max(worst, std::abs(CosTable[i] - (int)std::lround(std::cos(angle) * 65536.0)));
  }
  // The single-precision 2 pi moves a few entries by one unit, never more.
  EXPECT_LE(worst, 1);
  // The last entry is one unit below a full turn: sine about -2 pi / 65536.
  EXPECT_EQ(SinTable[65535], -6);

  struct Case {
    int index, degrees;
  } cases[] = {{0, 0}, {1, -1}, {10, -10}, {45, -45}, {90, -90}, {166, 90}, {246, 10}, {255, 1}};
  for (const Case& c : cases) {
    const double r = c.degrees * M_PI / 180.0;
    EXPECT_NEAR(DegreeTrigTable[c.index][0], std::cos(r) * 65536.0, 1.0) << c.index;
    EXPECT_NEAR(DegreeTrigTable[c.index][1], std::sin(r) * 65536.0, 1.0) << c.index;
  }
  EXPECT_LT(DegreeTrigTable[10][1], 0);
  EXPECT_EQ(DegreeTrigTable[246][1], -DegreeTrigTable[10][1]);
  for (int k = 91; k <= 165; ++k) {
    EXPECT_EQ(DegreeTrigTable[k][0], 0) << k;
    EXPECT_EQ(DegreeTrigTable[k][1], 0) << k;
  }
}

TEST_F(FixedPoint, FloatMatrices) {
  Matrix3 rz, rxy, product, inverse, check;
  rz.SetRotationZ(0.3f);
  rxy.SetRotationXY(-1.1f, 2.5f);
  rz.Multiply(rxy, product);
  inverse.SetInverseOf(product);
  product.Multiply(inverse, check);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(check.m[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f) << i;

  // An axis-angle rotation about z is the z rotation.
  Matrix3 aa;
  aa.SetAxisAngle(Vec3{0, 0, 1}, 0.3f);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(aa.m[i], rz.m[i], 1e-7f) << i;

  Vec3 v{1.0f, 2.0f, 3.0f}, w, back;
  product.TimesVec(v, w);
  product.TransposeTimesVec(w, back);
  EXPECT_NEAR(back.x, 1.0f, 1e-5f);
  EXPECT_NEAR(back.z, 3.0f, 1e-5f);

  FixedMatrix fixed;
  rz.ToFixed(fixed);
  FixedMatrix rzFixed;
  FixedRotationZ(rzFixed, 3130);  // 0.3 rad = 3129.6 units
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(fixed.m[i], rzFixed.m[i], 20) << i;
  Matrix3 again;
  again.SetFromFixed(fixed);
  EXPECT_NEAR(again.m[0], rz.m[0], 1e-5f);

  FixedVec out;
  Matrix3 identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  identity.TransformToFixed(Vec3{1.5f, -0.25f, 0}, FixedVec{10, 20, 30}, out);
  EXPECT_EQ(out.x, 98304 + 10);
  EXPECT_EQ(out.y, -16384 + 20);
  EXPECT_EQ(out.z, 30);

  Vec2 v2{3.0f, 4.0f};
  EXPECT_EQ(Vec2LengthSquared(v2), 25.0f);
  EXPECT_EQ(Vec2Normalise(v2), 5.0f);
  EXPECT_FLOAT_EQ(v2.x, 0.6f);
  Vec2 z2{0, 0};
  EXPECT_EQ(Vec2Normalise(z2), 0.0f);
  EXPECT_EQ(z2.x, 0.0f);

  int dummy = 0;
  ListHeader list{7, 3, &dummy};
  ClearList(list);
  EXPECT_EQ(list.OwnerWord, 7);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Items, nullptr);
}

// Every constant has its stated bits, and each derived one is its formula
// evaluated in double from the float operands and rounded once.
// The product is the fixed simulation's: every entry the double-precision
// sum a0 b0j + a1 b1j + a2 b2j in that order, rounded once to float, bit for
// bit, over matrices with entries of every size and sign.
TEST(FloatMatrixProduct, EachEntryIsTheOrderedDoubleSum) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return std::ldexp((float)(int32_t)seed / 2147483648.0f, (int)(seed >> 28) - 8);
  };
  for (int round = 0; round < 2000; ++round) {
    Matrix3 a, b, out;
    for (float& v : a.m) v = next();
    for (float& v : b.m) v = next();
    a.Multiply(b, out);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const float expected = (float)((double)a.m[i * 3] * b.m[j] + (double)a.m[i * 3 + 1] * b.m[3 + j] +
                                       (double)a.m[i * 3 + 2] * b.m[6 + j]);
        ASSERT_EQ(std::bit_cast<uint32_t>(out.m[i * 3 + j]), std::bit_cast<uint32_t>(expected))
            << round << " " << i << " " << j;
      }
    // The result may be written over an operand.
    Matrix3 c = a;
    c.Multiply(b, c);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c.m[i], out.m[i]);
  }
}

TEST(Constants, BitPatternsAndFormulas) {
  struct Case {
    float value;
    uint32_t bits;
    double formula;
  } cases[] = {
      {Pi, 0x40490FDB, 3.1415927},
      {TwoPi, 0x40C90FDB, (double)Pi + Pi},
      {FixedToFloat, 0x37800000, 1.0 / 65536},
      {WindSpeedRange, 0x41000000, 16 * 0.5},
      {RpmToRadPerSec, 0x3DD67751, (double)TwoPi * OneSixtieth},
      {Rpm150000InRadPerSec, 0x46756FDC, (double)RpmToRadPerSec * 150000},
      {PiTimes1000, 0x4544597C, (double)Pi * 1000},
      {PiOver200, 0x3C80ADFD, (double)Pi * 0.005f},
      {PiOver40, 0x3DA0D97C, (double)Pi * 0.025f},
      {PiTimes32, 0x42C90FDB, (double)Pi * 32},
      {PiOver8, 0x3EC90FDB, (double)Pi * 0.125},
      {Kelvin20, 0x43929333, (double)KelvinOffset + 20},
      {Kelvin200, 0x43EC9333, (double)KelvinOffset + 200},
      {PiTimesPoint8, 0x4020D97C, (double)Pi * 0.8f},
      {StepSeconds, 0x3C23D70A, 0.01f},
      {ThreeStepSeconds, 0x3CF5C28F, (double)Hundredth * 3},
      {EightStepSeconds, 0x3DA3D70A, (double)Hundredth * 8},
      {NewtonsPerPoundForce, 0x408E6446, (double)StandardGravity / PoundsPerKilogram},
      {OneOver2240, 0x39EA0EA1, 1.0 / 2240},
      {LongTonsPerKilogram, 0x3A81007F, (double)PoundsPerKilogram * OneOver2240},
      {PascalsPerPsi, 0x45D788E7, 6897.1128},  // folded at build time, given as a decimal
      {AtmospherePascals, 0x47C605C7, (double)AtmospherePsi * PascalsPerPsi},
      {RevsPerRadian, 0x3E22F983, 0.5 / Pi},
      {PiOver2, 0x3FC90FDB, (double)Pi * 0.5},
      {TwentyStepSeconds, 0x3E4CCCCC, (double)Hundredth * 20},
      {DialStartAngle, 0xC005E842, (double)Pi * -0.666f},
      {DialEndAngle, 0xC082B0B4, (double)Pi * -1.3f},
      {Rpm1500InRadPerSec, 0x431D10A4, (double)Rpm1000Literal * 1.5},
      {Rpm2000InRadPerSec, 0x43516B85, (double)Rpm1000Literal + Rpm1000Literal},
      {Rpm4000InRadPerSec, 0x43D16B85, (double)Rpm1000Literal * 4},
      {WheelDisplayScale, 0x3C8D4FDF, (double)0.03f * 0.575f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::bit_cast<uint32_t>(c.value), c.bits) << std::hexfloat << c.value;
    EXPECT_EQ(std::bit_cast<uint32_t>((float)c.formula), c.bits) << std::hexfloat << c.value;
  }
  // The base literals are the floats nearest their decimals.
  EXPECT_EQ(KelvinOffset, 273.15f);
  EXPECT_EQ(OneSixtieth, 1.0f / 60.0f);
  EXPECT_EQ(StandardGravity, 9.81f);
  EXPECT_EQ(PoundsPerKilogram, 2.204623f);
  EXPECT_EQ(MetresPerInch, 0.0254f);
  EXPECT_EQ(AtmospherePsi, 14.7f);
  EXPECT_NE(TwentyStepSeconds, 0.2f);
  EXPECT_NE(RpmToRadPerSec * 1000.0f, Rpm1000Literal);
  // The single-precision pascals-per-psi differs from the folded one.
  EXPECT_EQ(std::bit_cast<uint32_t>(StandardGravity / PoundsPerKilogram / (MetresPerInch * MetresPerInch)),
            0x45D788E5u);
}

}  // namespace
