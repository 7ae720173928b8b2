// The four tyre force curves, built once at start-up: the force factor against
// the normalised slip, two cubic pieces joined at a knee, sampled in 64 steps
// and read with one interpolation by the tyre model.
#pragma once

struct ForceCurve {
  enum { SampleCount = 64 };
  float KneeX;
  float EndX;
  float ScaledStart;  // the start slope times the knee x (sets the tyre's peak slip)
  float Step;         // EndX / 64
  float Samples[SampleCount];  // Samples[i - 1] is the value at i x Step

  // Below the first sample the line from 0; beyond the last, the last.
  float Lookup(float u) const { return LookupAt(u / Step); }
  // The same at t = u / Step, for curves that share their step.
  float LookupAt(float t) const {
    if (t < 1.0f) return t * Samples[0];
    if (t < (float)SampleCount) {
      const int i = (int)t;  // 1..63
      const float f = t - (float)i;
      return Samples[i - 1] + (Samples[i] - Samples[i - 1]) * f;
    }
    return Samples[SampleCount - 1];
  }
};

// By the surface's loose flag: [0] hard, [1] loose. Tables 1 and 2 are the
// longitudinal curves, 3 and 4 the lateral ones.
extern ForceCurve LongitudinalCurves[2];
extern ForceCurve LateralCurves[2];

// Fills one curve from the start slope m, the knee, the slope s at the knee,
// the knee value, the end and the end value.
void BuildForceCurve(ForceCurve* curve, float m, float kneeX, float s, float kneeValue, float endX, float endValue);
// The four curves; called once at start-up.
void BuildForceCurves();
