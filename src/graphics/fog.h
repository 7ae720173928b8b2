// Fog state and the combined depth and blend switch.
#pragma once
#include <cstdint>

extern uint8_t FogOn;
extern int FogMode;
extern uint32_t FogColour;

void EnableFog(int on);
void SetFogColourMode(int mode);
void SetFogRange(uint32_t colour, float start, float end);
void SetDepthAlphaMode(int blend, int zWrite, int zTest, int flush);
