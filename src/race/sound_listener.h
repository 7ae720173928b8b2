// The car sound scene's ear: the camera the frame's drawing places, else the
// viewed car itself.
#pragma once

struct GameSession;

// Places the listener (position, axes, velocity, listener car, in-car flag
// and kind) and marks it valid. cameraPlaced: the frame draws, so the current
// view holds the camera its drawing places.
void PlaceSoundListener(GameSession* session, int cameraPlaced);
