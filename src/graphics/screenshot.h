// Screenshots of the back buffer as BMP files.
#pragma once
#include <cstdint>
#include <vector>

// Saves back buffer 0 to the logical path; 0 on success.
int SaveScreenshot(const char* path);
// The back buffer as 0xAARRGGBB pixels, top row first; 0 when there is none.
int ReadBackBufferPixels(std::vector<uint32_t>* pixels, int* width, int* height);
