// The driver and passengers of a drawn car, posed and placed in their seats,
// and their helmets.
#pragma once
#include <cstdint>

class Car;

// Poses and draws the figures for this frame (mode and detail distance as
// the car drawing has them; nearTest: the car is near enough for its inside).
// On the mesh path the helmets are kept for DrawStoredHelmets.
void DrawCarFigures(Car& car, int mode, int32_t detail, int nearTest, int meshPath);
// The helmets kept by DrawCarFigures, drawn with the car's light.
void DrawStoredHelmets(Car& car);
