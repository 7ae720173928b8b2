// The four tyre friction curves, built once at start-up: friction against the
// normalised slip, sampled into 64 steps and read with one interpolation.
#pragma once

struct FrictionCurve {
  enum { SampleCount = 64 };
  float PeakSlip;
  float EndSlip;
  float InitialSlope;  // the slope term that sets the tyre's peak slip
  float Step;          // EndSlip / 64
  float Samples[SampleCount];  // Samples[k - 1] is the value at k x Step

  // Builds the curve from its six shape parameters: the start tangent, the
  // peak slip, the tangent factor, the value at the peak, the end slip and the
  // value at the end.
  void Build(float a1, float a2, float a3, float a4, float a5, float a6);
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

// By the surface's loose flag: [0] hard, [1] loose.
extern FrictionCurve LongitudinalCurves[2];
extern FrictionCurve LateralCurves[2];

void BuildFrictionCurves();
