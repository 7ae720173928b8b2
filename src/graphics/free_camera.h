// The free camera of the free view and the layout editor: keys move it,
// the mouse turns, zooms and drags it, and the mouse picks ground points.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct MouseEvent;

extern int FreeCameraMode;           // 2 is the overhead mode
extern int32_t FreeCameraZoom;       // 16.16, 1.0 at first
extern int32_t FreeCameraDragHeight;  // 16.16 height of the plane a left drag holds on to

// Direction from Heading and Pitch; DistanceFactor from the zoom.
void SetViewDirectionFromAngles();
// The point of the horizontal plane at the pick height (0) under the mouse;
// 0 when the mouse ray does not point down.
int GetMouseRay(FixedVec* out);
int GetMouseRayFlagged(FixedVec* out, int32_t height);
// The same for any screen position.
int GetScreenRay(int mouseX, int mouseY, int32_t height, FixedVec* out);
// speed: 16.16 metres per second, changed by Page Up and Page Down.
void MoveFreeCamera(int32_t* speed);
void TurnCameraByMouse(const MouseEvent* event);
