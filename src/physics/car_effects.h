// Tyre smoke, dust and skid marks of the car step, and the graphics options
// that set how many.
#pragma once
#include <cstdint>

class Car;

// Graphics options: skid marks are laid while the detail setting is 1 or
// less; a wheel gives one particle every round(4 / density) steps.
extern int SkidMarkDetail;
extern float ParticleDensity;

// Hottest tread lane of the slice under the ground, degrees C.
float ContactSliceTemperature(const Car& car, int wheel);
