// Vertex colours of static world shapes.
#pragma once
#include "frame/fixed_point.h"

struct PolygonVertex;
struct ColourCell;

// Colour 0: the cell's colour darkened by the shift (0-3, each step halves);
// colour 1: the same lit by the sky above, (n.z + 1) / 2 of it. A cell whose
// Extra byte has bit 0 set is unlit: both colours are the cell's colour.
void LightVertex(PolygonVertex* vertex, const ColourCell* colourCell, const FixedVec& normal, int shift);

// The part of a surface's lit colour (0xAARRGGBB) that is ambient light, for
// a vertex of the given unit normal under the world's sun: the rest is
// sunlight, which the car shadows take away.
uint32_t AmbientPart(uint32_t litColour, const float normal[3]);
