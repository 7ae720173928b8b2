// The rim model drawn at an axle's hub (built by the car's wheel models); the
// axle frees it through this.
#pragma once

class ModelMesh;

// Frees the drawable and its memory; null is ignored.
void FreeTyreProfileMesh(ModelMesh* mesh);
