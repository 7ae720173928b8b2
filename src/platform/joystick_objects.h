// The SDL joystick behind controller i of PlatformOpenJoysticks, for the
// rest of the platform layer (force feedback); null for a bad index.
#pragma once
#include <SDL.h>

SDL_Joystick* PlatformJoystickObject(int i);
