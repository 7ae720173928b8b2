/*
 * Puts the first two texture stages back to wrapped coordinates and plain texture times vertex
 * colour, with alpha testing and specular off.
 */
#include "graphics/stage_states.h"

#include "graphics/render_states.h"
#include "graphics/textures.h"
#include "platform/gpu_types.h"

void ResetStageStates() {
  for (int stage = 0; stage < 2; stage++) {
    SetStageStateCached(stage, TSS_ADDRESSU, TADDRESS_WRAP);
    SetStageStateCached(stage, TSS_ADDRESSV, TADDRESS_WRAP);
  }
  BindTexture(1, nullptr);
  SetStageStateCached(0, TSS_COLOROP, TOP_MODULATE);
  SetStageStateCached(0, TSS_COLORARG1, TA_TEXTURE);
  SetStageStateCached(0, TSS_COLORARG2, TA_DIFFUSE);
  // Stage 1 is disabled, so stage 0 gives the final colour.
  SetStageStateCached(1, TSS_COLOROP, TOP_DISABLE);
  SetStageStateCached(1, TSS_ALPHAOP, TOP_DISABLE);
  SetRenderStateCached(RS_ALPHATESTENABLE, 0);
  SetRenderStateCached(RS_SPECULARENABLE, 0);
}
