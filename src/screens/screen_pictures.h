// A picture drawn into a rectangle of the screen (coordinates -1..+1, y
// downwards) through the screen batch.
#pragma once
#include <cstdint>

struct Material;

void DrawPictureRect(Material* picture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                     float v1, uint32_t colour);
