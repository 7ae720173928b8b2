#include "graphics/lamp_materials.h"

#include "frame/config_shared_values.h"
#include "graphics/materials.h"

// Materials are unique by value, so asking again gives the same record, and
// nothing here can outlive a release of the materials.
Material* GetLampMaterial() { return CreateMaterial(nullptr, DoubleColourMode, 0, 1, 0, nullptr); }

Material* GetDarkLampMaterial() { return CreateMaterial(nullptr, DoubleColourMode, 0, 0, 0, nullptr); }
