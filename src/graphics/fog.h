#pragma once

// Fog switches and range.
void EnableFog(int on);
void SetFogRange(unsigned colour, float start, float end);
