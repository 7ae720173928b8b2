/*
 * Loads the vehicle objects at most once per process, and finds a lamp's texture by going from
 * mapping to front surface to texture entry.
 */
#include "test_support/vehicle_objects.h"

#include <strings.h>

#include <string>

#include "graphics/object_file.h"
#include "physics/car_tables.h"
#include "platform/paths.h"

void LoadGameVehicleObjects() {
  static int tried = 0;
  if (tried) return;
  // Set before the load, so that a load without success is not repeated.
  tried = 1;
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  LoadVehicleObjects();
  SetProgramFolder(old);
}

ModelTexture* LampTexture(EObject* model, const char* lamp) {
  for (int i = 0; i < model->Mappings.Count; ++i) {
    const TextureMapping& m = model->Mappings.Items[i];
    if (strcasecmp(m.Name, lamp) || m.FrontSurface < 0 || m.FrontSurface >= model->Surfaces.Count) continue;
    const int t = model->Surfaces.Items[m.FrontSurface].TextureIndex;
    if (t < model->Textures.Count) return &model->Textures.Items[t];
  }
  return nullptr;
}
