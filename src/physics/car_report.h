// What the content tool and the tests need of the car sources: compiling
// all 19, writing the blocks as C++ source, and a car's figures as text.
#pragma once
#include <string>

#include "physics/car_definition_source.h"

class Car;

// Reads content/cars/<code>.txt for every car of the car table. 1 when all
// compile; otherwise a line on stderr names the file and line.
int CompileCarSources(const char* contentFolder, CarSource* out19);
// The blocks as the source of car_data_blocks.inc.
std::string WriteCarBlocksSource(const CarSource* blocks19);
// Mass, centre of mass, front weight share, the torque and power curve and
// the estimated top speed of a loaded car.
std::string DescribeCar(const Car& car, const char* carClass);
// The share of the car's weight on the front wheels (0..1).
float FrontWeightShare(const Car& car);
