#include "physics/car_data_blocks.h"

// Written by kivora_cars from content/cars/*.txt; do not edit by hand.
#include "physics/car_data_blocks.inc"
