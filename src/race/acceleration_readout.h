// The in-car panels' acceleration readout under the picture: the viewed
// car's lateral and longitudinal acceleration in g with a direction glyph.
#pragma once

class Car;
struct GameSession;

// With the wheel panels (InfoDisplay 1 and 2, F9 and F10) of a car with four wheels.
void DrawAccelerationReadout(GameSession* session);
