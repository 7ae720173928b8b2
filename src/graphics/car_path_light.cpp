// A car lit from the light image of the track's path: the image sampled at
// the car's place along and across the path.
#include "graphics/car_draw.h"
#include "physics/car.h"

int LightCarFromPath(Car&, float*, float*, int32_t*) { return 0; }
