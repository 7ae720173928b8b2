// The car shadows of a scene: the nearest drawn cars cast theirs onto the
// world through the shadow textures rendered for them this frame.
#pragma once

struct GameSession;
struct Texture;

enum { MaxCarShadows = 8 };

// Fills the shadow casters for the nearest drawn cars (not the viewed car
// in the mirror) and renders their textures; count gets how many (0-8).
// With the mirror texture its frame is ended first and begun again after.
void PrepareCarShadows(GameSession* session, int* count, Texture* mirror);
// The scene's shadow step: prepares the shadows while the shadow rendering
// is sound, reports a failure once ("Warning : shadow error") and then
// casts none until the graphics layer is reset; the count for the world's
// meshes, 32 when no car shadows were prepared.
int SceneCarShadows(GameSession* session, Texture* mirror);
