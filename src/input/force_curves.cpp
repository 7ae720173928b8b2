#include "input/force_curves.h"

ForceCurve LongitudinalCurves[2];
ForceCurve LateralCurves[2];

// The cubic from p0 to p1 with tangents m0 and m1, per unit t.
static float Hermite(float p0, float p1, float m0, float m1, float t) {
  return (((2.0f * p0 - 2.0f * p1 + m0 + m1) * t + (3.0f * p1 - 3.0f * p0 - 2.0f * m0 - m1)) * t + m0) * t + p0;
}

void BuildForceCurve(ForceCurve* c, float m, float kneeX, float s, float kneeValue, float endX, float endValue) {
  c->KneeX = kneeX;
  c->EndX = endX;
  c->ScaledStart = m * kneeX;
  c->Step = endX / (float)ForceCurve::SampleCount;
  // Each sample at the exact product i x step, so a sample on the knee is the knee value.
  for (int i = 1; i <= ForceCurve::SampleCount; ++i) {
    const float x = (float)i * c->Step;
    c->Samples[i - 1] = x < kneeX ? Hermite(0.0f, kneeValue, m, kneeX * s, x / kneeX)
                                  : Hermite(kneeValue, endValue, (endX - kneeX) * s, 0.0f, (x - kneeX) / (endX - kneeX));
  }
}

void BuildForceCurves() {
  const float hardKnee = 1.8f / 1.5f, looseKnee = 4.0f / 1.5f;
  BuildForceCurve(&LongitudinalCurves[0], 1.5f, hardKnee, 0.0f, 1.15f, 2.0f * hardKnee, 0.95f);
  BuildForceCurve(&LongitudinalCurves[1], 1.5f, looseKnee, 0.15f, 0.85f, 2.0f * looseKnee, 1.0f);
  BuildForceCurve(&LateralCurves[0], 1.5f, 0.95f * hardKnee, 0.0f, 0.95f, 2.0f * hardKnee, 0.95f);
  BuildForceCurve(&LateralCurves[1], 1.5f, looseKnee, 0.2f, 0.9f, 2.0f * looseKnee, 1.1f);
}
