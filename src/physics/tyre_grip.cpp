#include "physics/tyre_grip.h"

float TyreGripTable[TyreTypeCount][SurfaceKindCount];

// One row: a for the road kinds, b for kind 1, c for the kerb-like kinds,
// then the loose surfaces d (kinds 2, 8, 11), e (3), f (4, 5); kind 13 is 0.1.
static void FillRow(float* row, float a, float b, float c, float d, float e, float f) {
  const float values[SurfaceKindCount] = {a, b, d, e, f, f, c, c, d, c, c, d, a, 0.1f, a, a, a};
  for (int i = 0; i < SurfaceKindCount; ++i) row[i] = values[i];
}

void BuildTyreGripTable() {
  // The slicks: 1.52, 1.48 and 1.36 lowered by 0.02 a row.
  const float steps[4] = {0.0f, 0.02f, 0.04f, 0.06f};
  for (int r = 0; r < 4; ++r)
    FillRow(TyreGripTable[r], 1.52f - steps[r], 1.48f - steps[r], 1.36f - steps[r], 0.6f, 0.5f, 0.55f);
  FillRow(TyreGripTable[4], 1.15f, 1.1f, 1.05f, 0.7f, 0.6f, 0.65f);   // ROAD_SUPER
  FillRow(TyreGripTable[5], 1.05f, 1.0f, 0.95f, 0.7f, 0.6f, 0.65f);   // ROAD_NORMAL
  FillRow(TyreGripTable[6], 1.05f, 1.0f, 0.95f, 0.85f, 0.75f, 0.8f);  // HYBRID
  FillRow(TyreGripTable[7], 0.9f, 0.9f, 0.8f, 0.95f, 0.85f, 0.9f);    // KNOBBLY
}
