// The drawable that the tyre drawing builds from an axle's profile. Until the
// model meshes exist nothing builds one; the axle frees it through this.
#pragma once

class ModelMesh;

// Frees the drawable and its memory; null is ignored.
void FreeTyreProfileMesh(ModelMesh* mesh);
