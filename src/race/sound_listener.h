// The car sound scene's ear for this frame: the camera when the frame placed
// it, else the viewed car itself.
#pragma once

struct GameSession;

// Places the listener (position, axes, velocity, listener car, in-car flag
// and kind) and marks it valid. cameraPlaced: the frame drew, so the current
// view is this frame's camera.
void PlaceSoundListener(GameSession* session, int cameraPlaced);
