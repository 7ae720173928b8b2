// Default engine files: the parameters of each car's built-in definition,
// the default engine sound and no samples yet.
#include <cstdio>

#include "car_content.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/files.h"
#include "platform/paths.h"

int BuildDefaultEngines(const char*, const char* gameDir) {
  SetProgramFolder(gameDir);
  CreateDirectoryA("data");
  CreateDirectoryA("data\\engine");
  int ok = 1;
  for (int i = 0; i < CAR_COUNT; ++i) {
    Car car;
    char path[64];
    snprintf(path, sizeof path, "data\\engine\\%s_default.eng", CarTable[i].Code);
    if (!car.LoadDefinition(CarTable[i].Name, 0, -1, 0, nullptr, 0, nullptr, 0, "", 1, "", 0) ||
        !car.CarEngine.SaveFile(path, nullptr)) {
      fprintf(stderr, "kivora_content: could not write %s\n", path);
      ok = 0;
    }
  }
  return ok;
}
