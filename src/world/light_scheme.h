// A light scheme of the track (time of day and sky): the fields the sky
// drawing reads.
#pragma once
#include <cstdint>

#include "ui/colours.h"

struct LightScheme {
  float SunHeading;   // radians
  int32_t Flags;      // 1: fog on; 2: below the horizon the sky clears to the fog colour
  Colour4 FogColour;
};
