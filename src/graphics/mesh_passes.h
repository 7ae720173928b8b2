// States shared by the passes of mesh drawing.
#pragma once

// One, one blending with equal depth (and fog to black with the haze).
void BeginAdditivePass();
// Back to plain drawing after the passes.
void EndMeshPasses();
// Stage 1 multiplies the current colour by its texture and keeps the alpha.
void SetStageOneModulate();
