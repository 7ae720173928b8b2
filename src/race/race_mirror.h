// The rear-view mirror of the in-car view.
#pragma once

struct GameSession;
struct Material;

// Renders the mirror texture when the view has one; its material, or null.
Material* RenderSessionMirror(GameSession* session);
// The on-screen mirror (mirror settings 2 and 3) while no look key is held.
void DrawOnScreenMirror(const GameSession& session, Material* mirror, int letterbox);
