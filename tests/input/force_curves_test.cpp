// The four tyre force curves: their samples, the knee and the reading between samples.
#include <gtest/gtest.h>

#include <cmath>

#include "input/force_curves.h"

TEST(ForceCurves, SamplesFollowThePublishedColumns) {
  BuildForceCurves();
  const ForceCurve* tables[4] = {&LongitudinalCurves[0], &LongitudinalCurves[1], &LateralCurves[0],
                                 &LateralCurves[1]};
  // Samples 0, 15, 31, 47 and 63 of each table, to four places.
  const float expected[4][5] = {{0.0473f, 0.7625f, 1.15f, 1.05f, 0.95f},
                                {0.0461f, 0.5625f, 0.85f, 0.975f, 1.0f},
                                {0.0492f, 0.6896f, 0.95f, 0.95f, 0.95f},
                                {0.0461f, 0.5708f, 0.9f, 1.0667f, 1.1f}};
  const int index[5] = {0, 15, 31, 47, 63};
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(tables[t]->Samples[index[k]], expected[t][k], 0.00005f) << "table " << t + 1 << " sample " << index[k];
  // Sample 31 of tables 1 and 2 lies exactly on the knee: the knee value itself.
  EXPECT_EQ(LongitudinalCurves[0].Samples[31], 1.15f);
  EXPECT_EQ(LongitudinalCurves[1].Samples[31], 0.85f);
  // Table 3's second piece is flat.
  for (int i = 31; i < 64; ++i) EXPECT_NEAR(LateralCurves[0].Samples[i], 0.95f, 1e-6f) << i;
  EXPECT_FLOAT_EQ(LongitudinalCurves[0].Step, 2.4f / 64.0f);
  EXPECT_EQ(LongitudinalCurves[0].EndX, 2.0f * (1.8f / 1.5f));
}

TEST(ForceCurves, HardCurvesPeakAndLevelWhereTheirShapesSay) {
  BuildForceCurves();
  const ForceCurve& lh = LongitudinalCurves[0];
  const ForceCurve& th = LateralCurves[0];
  EXPECT_NEAR(lh.Lookup(1.2f), 1.15f, 2e-3f);
  for (float u : {2.4f, 3.0f, 100.0f}) EXPECT_FLOAT_EQ(lh.Lookup(u), 0.95f) << u;
  EXPECT_NEAR(th.Lookup(1.14f), 0.95f, 1e-3f);
  for (float u : {1.5f, 2.0f, 2.4f, 50.0f}) EXPECT_NEAR(th.Lookup(u), 0.95f, 1e-5f) << u;
  EXPECT_FLOAT_EQ(lh.ScaledStart, 1.8f);
  EXPECT_FLOAT_EQ(LongitudinalCurves[1].ScaledStart, 4.0f);
  EXPECT_FLOAT_EQ(LongitudinalCurves[1].Lookup(1000.0f), 1.0f);
  EXPECT_FLOAT_EQ(LateralCurves[1].Lookup(1000.0f), 1.1f);
  // Below the first sample the line from zero; between samples a straight line.
  EXPECT_FLOAT_EQ(lh.Lookup(lh.Step * 0.5f), lh.Samples[0] * 0.5f);
  EXPECT_FLOAT_EQ(lh.Lookup(lh.Step * 10.5f), (lh.Samples[9] + lh.Samples[10]) * 0.5f);
  EXPECT_EQ(lh.Lookup(0.0f), 0.0f);
}

