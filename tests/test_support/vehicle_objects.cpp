#include "test_support/vehicle_objects.h"

#include <string>

#include "physics/car_tables.h"
#include "platform/paths.h"

void LoadGameVehicleObjects() {
  static int tried = 0;
  if (tried) return;
  tried = 1;
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  LoadVehicleObjects();
  SetProgramFolder(old);
}
