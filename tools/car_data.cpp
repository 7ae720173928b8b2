// kivora_cars <content folder> [<.inc to write>]: compiles the car sources
// content/cars/<code>.txt into the built-in definition blocks, prints each
// car's mass, centre of mass, weight distribution, power curve and estimated
// top speed, and with a second argument writes the blocks as C++ source
// (src/physics/car_data_blocks.inc).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/binary_file.h"
#include "physics/car.h"
#include "physics/car_definition_source.h"
#include "physics/car_report.h"
#include "physics/car_tables.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: kivora_cars <content folder> [<blocks .inc>]\n");
    return 2;
  }
  CarSource sources[CAR_COUNT];
  if (!CompileCarSources(argv[1], sources)) return 1;
  for (int i = 0; i < CAR_COUNT; ++i) {
    Car car;
    BinaryFile f;
    int reserved = 0, version = 0;
    f.OpenMemory(sources[i].Block.data(), (int)sources[i].Block.size(), &reserved, &version);
    if (!car.ReadDefinition(f, version, CarTable[i].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "KIVORA", 0)) {
      fprintf(stderr, "kivora_cars: %s: the definition does not read back\n", CarTable[i].Code);
      return 1;
    }
    printf("%s", DescribeCar(car, sources[i].Class.c_str()).c_str());
  }
  if (argc == 3) {
    std::ofstream out(argv[2], std::ios::binary);
    out << WriteCarBlocksSource(sources);
    if (!out) {
      fprintf(stderr, "kivora_cars: could not write %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
