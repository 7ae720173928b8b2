#include "race/lap_data.h"

#include "physics/car.h"

int OpenRAF(Car*) { return 0; }

void CloseRAF(Car* car) { car->RafState = 0; }
