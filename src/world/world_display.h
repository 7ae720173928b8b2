// What display changes ask of the loaded world.
#pragma once

// Whether the world is loading or rebuilding.
int WorldLoading();
// After a display change: textures only.
void StartWorldPreload();
// After the device was rebuilt: the shapes are gone, the meshes merge again.
void RebuildWorldsAfterModeChange();
