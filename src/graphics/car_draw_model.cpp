// The car's model as the drawing reads it: the level meshes, the run-time
// meshes of its solid and transparent parts, the wheel part slots, the lamp
// meshes and the helmet skin, all built with the car's model.
#include "graphics/car_draw.h"
#include "physics/car.h"

ModelMesh* CarLevelMesh(const Car& car, int level) {
  return level >= 0 && level < ModelMaxLevels ? car.LodMesh[level] : nullptr;
}
Mesh* CarSolidMesh(const Car& car) { return car.SolidMesh; }
Mesh* CarAlphaMesh(const Car& car) { return car.AlphaMesh; }
ObjectNode* CarPartSlot(const Car& car, int slot) {
  return slot >= 0 && slot < Car::PartSlotCount ? car.PartSlots[slot] : nullptr;
}
Mesh* CarLampMesh(const Car& car, int group) {
  return group >= 0 && group < Car::LampGroupCount ? car.LampGroups[group].PartMesh : nullptr;
}
HelmetSkin* CarHelmetSkin(Car& car) { return &car.Helmet; }
