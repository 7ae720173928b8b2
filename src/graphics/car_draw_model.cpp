// The car's model as the drawing reads it: the level meshes, the run-time
// meshes of its solid and transparent parts, the wheel part slots, the lamp
// meshes and the helmet skin. The car's model building fills them.
#include "graphics/car_draw.h"
#include "physics/car.h"

ModelMesh* CarLevelMesh(const Car&, int) { return nullptr; }
Mesh* CarSolidMesh(const Car&) { return nullptr; }
Mesh* CarAlphaMesh(const Car&) { return nullptr; }
ObjectNode* CarPartSlot(const Car&, int) { return nullptr; }
Mesh* CarLampMesh(const Car&, int) { return nullptr; }
HelmetSkin* CarHelmetSkin(Car&) { return nullptr; }
