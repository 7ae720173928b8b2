// Shadow casters and the textures of their silhouettes.
#pragma once
#include <cstdint>

extern int ShadowTexturesFailed;
