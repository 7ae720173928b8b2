// Heat flow of a tyre and its brake once per physics step, and the display
// indexes of temperature, wear and dirt.
#include <cmath>

#include "physics/axle.h"
#include "physics/lane_values.h"
#include "physics/tyre_capacities.h"
#include "physics/wheel.h"

static uint8_t RoundedIndex(float x) { return (uint8_t)((int)std::floor(x + 0.5f) & 0xFF); }

void Wheel::StepTemperatures(const Axle& axle, float dt, float cooling, int singleSegment) {
  const int n = singleSegment ? 1 : TyreSegmentCount;
  const float r = axle.Radius;
  const float ta = AirHeat / AirCapacity(*this);
  const float tb = BrakeHeat / DiscCapacity(axle);
  const float pr = (AtmospherePascals + Pressure) / AtmospherePascals;
  const float kso = axle.LaneArea * 10.0f * cooling * dt;
  const float kta = axle.LaneArea * 10.0f * pr * dt;
  const float kst = axle.LaneArea / (0.001f * r) * 0.15f * dt;
  const float kwo = axle.SidewallArea * 10.0f * cooling * dt;
  const float kwa = axle.SidewallArea * 10.0f * pr * dt;
  const float surfaceCapacity = SurfaceCapacity(axle);
  const float sidewallCapacity = SidewallCapacity(axle);

  LaneValues laneT = Splat(0.0f), laneDepth = Splat(0.0f);
  LaneValues wallT = Splat(0.0f);
  float dirt = 0.0f;
  float air = AirHeat;  // the tyre air takes the heat of every lane and sidewall in turn
  for (int i = 0; i < n; ++i) {
    TyreSegment& s = Segments[i];
    {
      // The three lanes at once: tread against surface layer and tyre air,
      // surface layer against the outside air.
      const LaneValues depth = LoadSliceLanes(s, SliceDepth);
      const LaneValues tread = LoadSliceLanes(s, SliceTreadHeat), surface = LoadSliceLanes(s, SliceSurfaceHeat);
      const LaneValues tt = tread / (depth * Splat(axle.LaneArea) * Splat(RubberHeatPerCubicMetre));
      const LaneValues ts = surface / Splat(surfaceCapacity);
      laneT += tt;
      laneDepth += depth;
      const LaneValues q1 = (ts - tt) * Splat(kst);
      const LaneValues q2 = (tt - Splat(ta)) * Splat(kta);
      StoreLanes(s.SurfaceHeat, surface + ((Splat(Kelvin20) - ts) * Splat(kso) - q1));
      StoreLanes(s.TreadHeat, tread + (q1 - q2));
      for (int l = 0; l < 3; ++l) air += q2[l];
    }
    {
      // Both sidewalls at once against the tyre air and the outside air.
      const LaneValues wall{s.SidewallHeat[0], s.SidewallHeat[1], 0.0f, 0.0f};
      const LaneValues tw = wall / Splat(sidewallCapacity);
      wallT += tw;
      const LaneValues q3 = (tw - Splat(ta)) * Splat(kwa);
      const LaneValues heat = wall + ((Splat(Kelvin20) - tw) * Splat(kwo) - q3);
      s.SidewallHeat[0] = heat[0];
      s.SidewallHeat[1] = heat[1];
      air += q3[0];
      air += q3[1];
    }
    dirt += s.Dirt;
  }
  AirHeat = air;

  const float inv = 1.0f / (float)n;
  const float d = 0.03f * r;
  for (int l = 0; l < 3; ++l) {
    const float t = laneT[l] * inv;
    if (t > Kelvin200) Burst = 1;
    TempIndex[l] = TemperatureIndex(t);
    WearIndex[l] = RoundedIndex((laneDepth[l] * inv - 0.3f * d) * 7.0f / (d - 0.3f * d));
  }
  TempIndex[3] = TemperatureIndex(ta);
  TempIndex[4] = TemperatureIndex(wallT[0] * inv);
  TempIndex[5] = TemperatureIndex(wallT[1] * inv);
  TempIndex[6] = TemperatureIndex(tb);
  DirtIndex = RoundedIndex(dirt * inv * 43.75f);

  const float kb = axle.RimWidth * axle.RimRadius * TwoPi * dt * 10.0f;
  const float q4 = (tb - ta) * kb * pr;
  BrakeHeat += (Kelvin20 - tb) * kb * cooling * 0.1f - q4;
  AirHeat += q4;
}
