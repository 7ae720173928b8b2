// The environment (light-map) texture and the tree-sway points.
#pragma once

void CreateFlatEnvTexture();
// The environment texture of the loaded world (the flat one until the world
// draws its own).
void CreateEnvTexture();
void FreeEnvTexture();
void ForgetEnvTexture();
namespace TreeSway {
void Initialise();
}
