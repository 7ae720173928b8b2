// Per-vertex lighting on the processor in 16.16 fixed point, from the light
// set of the current view: a directional light, a hemisphere ambient term
// between a lower and an upper colour, and optional highlights.
#pragma once
#include <cstdint>

#include "frame/config_shared_values.h"  // DoubleColourMode: materials modulate by two
#include "frame/fixed_point.h"
#include "ui/colours.h"

// The light set that the view keeps (set up with the camera); all 16.16.
struct ViewLightSet {
  FixedVec WorldLightDirection;  // towards the light, world axes
  FixedVec LightDirection;       // the same in camera axes
  FixedVec AmbientDirection;     // world up in camera axes
  FixedVec HalfVector;           // for the specular term
  FixedVec SecondHighlightDirection;
  int32_t LightColour[3];        // diffuse intensities
  int32_t SecondHighlightColour[3];
  int32_t Specular;              // highlights on
  uint8_t AmbientBase[3];        // ambient at the bottom of the hemisphere
  int32_t AmbientRange[3];       // gain from the bottom to the top
};
extern ViewLightSet CurrentLights;

uint32_t PackArgbColour(int r, int g, int b);

uint32_t LightColour(const FixedVec& normal, const Colour4* colour);
uint32_t LightColourBack(const FixedVec& normal, const Colour4* colour);
uint32_t LightColourSpecular(const FixedVec& normal, const Colour4* colour, int shift);
uint32_t SpecularColour(const FixedVec& normal);
uint32_t LightColourHalf(const FixedVec& vector, const Colour4* colour);
