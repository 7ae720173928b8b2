// The sky: a half-ellipsoid dome around the eye, drawn first in the frame
// and covered by everything after it.
#pragma once
#include <cstdint>

struct Material;

// Begins the frame with the current world's sky; nothing without a world.
void DrawSky();
// Begins the frame with a dome of the material (null: untextured in the
// sky-high colour) turned to the sun's heading (radians), radius and height
// in metres; below the horizon the screen shows the clear colour.
void DrawSkyDisc(Material* material, float sunHeading, float radius, float height, uint32_t clearColour);
