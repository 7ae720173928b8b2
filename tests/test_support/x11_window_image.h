// What an SDL window shows on its X server.
#pragma once
#include <cstdint>
#include <vector>

struct SDL_Window;

// The window's pixels, rows from the top, as 0xFFRRGGBB; 0 when the window
// is not on X11 or the image could not be read.
int ReadX11WindowImage(SDL_Window* window, std::vector<uint32_t>* pixels, int* width, int* height);
