/*
 * Defines the shared view lift, which starts at 0, no lift.
 */
#include "screens/garage_view.h"

int32_t GarageViewLift = 0;
