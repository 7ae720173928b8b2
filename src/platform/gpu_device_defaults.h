// Documented starting values of every render state and stage state.
#pragma once
#include "platform/gpu_types.h"

void SetDefaultRenderStates(uint32_t* renderStates, int hasDepth);
void SetDefaultStageStates(uint32_t (*stageStates)[STAGE_STATE_COUNT]);
void SetIdentity(GpuMatrix* m);
