// A light scheme of the track (time of day and sky) as the world file holds it.
#pragma once
#include <cstdint>

#include "ui/colours.h"

struct BinaryFile;

struct LightScheme {
  uint8_t TableFlag;
  uint8_t TimeOfDay;  // 0..7
  uint8_t Sky;        // 0..2
  uint8_t Byte;
  char SkyTexture[16];
  Colour4 LitColour, SecondColour, ThirdColour;
  float ThirdStrength, LitStrength, DistanceFactor;
  float SunHeading;  // radians
  float SunElevation, FogStart, FogEnd;
  int32_t Flags;  // 1: fog on; 2: below the horizon the sky clears to the fog colour
  Colour4 FogColour;

  // 0 when the record runs past the end of the file.
  int Read(BinaryFile& file);
};
