/*
 * Fills the shared VehicleObjects table with one model per family and empties it again.
 */
#include <cstdio>
#include <cstring>

#include "graphics/object_file.h"
#include "physics/car_tables.h"

int LoadVehicleObjects(char* failedPath) {
  for (int i = 0; i < FAMILY_COUNT; ++i) {
    // Entries loaded before a failure stay, so a repeated call resumes at the empty ones.
    if (VehicleObjects[i]) continue;
    char path[64];
    snprintf(path, sizeof path, "data\\veh\\%s.vob", FamilyTable[i]);
    EObject* object = new EObject();
    EObject::Clear(object);
    if (!LoadModelFile(object, nullptr, path, 1)) {
      delete object;
      // Copies all 64 bytes, so failedPath must have room for them.
      if (failedPath) memcpy(failedPath, path, sizeof path);
      return 0;
    }
    VehicleObjects[i] = object;
  }
  return 1;
}

void FreeVehicleObjects() {
  for (EObject*& o : VehicleObjects) {
    if (!o) continue;
    EObject::Free(o);
    delete o;
    o = nullptr;
  }
}
