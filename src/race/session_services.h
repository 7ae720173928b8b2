// Race-session values the frame and the menus read.
#pragma once

// 0..4, set by the race start and the lesson screen; below 2 a menu may be
// drawn over the 3D scene.
extern int SessionStage;
