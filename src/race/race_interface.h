// The race interface over the scene: the letterbox, the centre message, the
// timing panel with the lap counter and place, the start-light indicator and
// the notice line.
#pragma once
#include <cstdint>

class Car;
struct GameSession;

struct Material;

// Everything the interface draws after the scene, once a frame; mirror the
// mirror rendered this frame, or null.
void DrawRaceInterface(GameSession* session, Material* mirror);
// The centre message: the first of its rules that applies.
void DrawRaceOverlay(GameSession* session, float panelTop);
// The timing panel of the car at its place (-1 none); the y below its rows.
float DrawRaceHud(GameSession* session, Car* car, int place, float panelTop);

// Tests see each text the interface draws: align 0 left, 1 right (x the
// right edge), 2 centred (y the line's height).
extern void (*RaceTextHook)(const char* text, float x, float y, uint32_t colour, int align);
