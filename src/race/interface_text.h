// The race interface's text calls: each text is also shown to
// RaceTextHook, so that tests see what the interface draws.
#pragma once
#include <cstdint>

void Say(const char* text, float x, float y, float w, float h, uint32_t colour);
void SayRight(const char* text, float right, float y, float w, float h, uint32_t colour);
// Centred on the centre message's line, or on the lower line.
void SayCentred(const char* text, uint32_t colour, int lower = 0);
