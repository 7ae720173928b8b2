// The garage's view lift: 0, or 6 m (16.16) while the garage shows its
// orthographic view.
#pragma once
#include <cstdint>

extern int32_t GarageViewLift;
