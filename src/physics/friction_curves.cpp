/*
 * Fills four tables of friction against slip, each from two cubic pieces that meet at the peak.
 * BuildFrictionCurves must run before any lookup, because lookups divide by the Step that Build
 * sets.
 */
#include "physics/friction_curves.h"

FrictionCurve LongitudinalCurves[2];
FrictionCurve LateralCurves[2];

// The cubic from p0 to p1 with tangents m0 and m1, per unit t.
static float Hermite(float p0, float p1, float m0, float m1, float t) {
  return (((2.0f * p0 - 2.0f * p1 + m0 + m1) * t + (3.0f * p1 - 3.0f * p0 - 2.0f * m0 - m1)) * t + m0) * t + p0;
}

void FrictionCurve::Build(float a1, float a2, float a3, float a4, float a5, float a6) {
  PeakSlip = a2;
  EndSlip = a5;
  InitialSlope = a1 * a2;
  Step = a5 / (float)SampleCount;
  for (int k = 1; k <= SampleCount; ++k) {
    const float x = (float)k * Step;
    // At k = 64, x reaches the end slip and the sample is a6, with a level tangent that suits the
    // constant tail of LookupAt.
    Samples[k - 1] = x < a2 ? Hermite(0.0f, a4, a1, a2 * a3, x / a2)
                            : Hermite(a4, a6, (a5 - a2) * a3, 0.0f, (x - a2) / (a5 - a2));
  }
}

// Curves of the same index share an end slip, hence a Step: 2.4 / 64 = 0.0375 for the hard pair.
void BuildFrictionCurves() {
  const float hardPeak = 1.8f / 1.5f, loosePeak = 4.0f / 1.5f;
  LongitudinalCurves[0].Build(1.5f, hardPeak, 0.0f, 1.15f, 2.0f * hardPeak, 0.95f);
  LongitudinalCurves[1].Build(1.5f, loosePeak, 0.15f, 0.85f, 2.0f * loosePeak, 1.0f);
  LateralCurves[0].Build(1.5f, 0.95f * hardPeak, 0.0f, 0.95f, 2.0f * hardPeak, 0.95f);
  LateralCurves[1].Build(1.5f, loosePeak, 0.2f, 0.9f, 2.0f * loosePeak, 1.1f);
}
