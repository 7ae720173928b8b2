#include "physics/tyre_profile_mesh.h"

void FreeTyreProfileMesh(ModelMesh* mesh) { (void)mesh; }
