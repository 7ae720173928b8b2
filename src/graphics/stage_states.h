// The stage states every mesh draw returns to.
#pragma once

void ResetStageStates();
