// The environment (light-map) texture and the tree-sway points.
#pragma once

void CreateFlatEnvTexture();
void FreeEnvTexture();
void ForgetEnvTexture();
namespace TreeSway {
void Initialise();
}
