#include "test_support/vehicle_objects.h"

#include <cstdio>
#include <string>

#include "graphics/object_file.h"
#include "physics/car_tables.h"
#include "platform/paths.h"

void LoadGameVehicleObjects() {
  static int tried = 0;
  if (tried) return;
  tried = 1;
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  for (int i = 0; i < FAMILY_COUNT; ++i) {
    if (VehicleObjects[i]) continue;
    char path[64];
    std::snprintf(path, sizeof path, "data\\veh\\%s.vob", FamilyTable[i]);
    EObject* object = new EObject();
    EObject::Clear(object);
    if (LoadModelFile(object, nullptr, path, 1))
      VehicleObjects[i] = object;
    else
      delete object;
  }
  SetProgramFolder(old);
}
