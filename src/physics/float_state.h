// The floating-point control state that the physics depends on.
#pragma once

// Round to nearest, all exceptions masked, no flush-to-zero or
// denormals-are-zero, full precision: libraries may have changed any of these.
void SetDefaultFloatState();
