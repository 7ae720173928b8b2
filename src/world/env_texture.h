// The environment (light-map) texture and the tree-sway points.
#pragma once

struct LightMapAtlas;

// The light map of the scheme's colour: 8 x 8 of the view's sky light halved.
void CreateFlatEnvTexture();
// The light map of the loaded world from its configuration's path image for
// the scheme, else the flat one; nothing without graphics.
void CreateEnvTexture();
void FreeEnvTexture();
void ForgetEnvTexture();
// The light map built last, null when none.
const LightMapAtlas* CurrentEnvAtlas();
namespace TreeSway {
void Initialise();
}
