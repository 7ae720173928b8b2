/*
 * Tears down a mesh in two steps: FreeTree while the object still exists, then delete.
 */
#include "physics/tyre_profile_mesh.h"

#include "graphics/model_mesh.h"

void FreeTyreProfileMesh(ModelMesh* mesh) {
  if (!mesh) return;
  ObjectNode::FreeTree(mesh);
  delete mesh;
}
