// Engineering views of a car's wheels over the scene: the suspension view of
// one axle (the garage's "Susp" switch and the game's suspension overlay),
// and the in-car panels 1 (tyre cross-sections with temperatures) and 2
// (suspension load bars).
#pragma once
#include <cstdint>

class Car;
struct Axle;
struct Wheel;

// ARGB of a temperature against the tyre's optimum, both in kelvin.
uint32_t TemperatureColour(float temperature, float optimum);
// Degrees Celsius as shown: held to -99..999.
int ShownTemperature(float kelvin);
const char* SuspensionKindName(int kind);
// The tread slice half a turn from the contact patch, 0..15.
int ShownTreadSlice(float rotation);
// The colour of a monitored part by its state byte; a state 2 (just over its
// limit) is shown once and set back to 1.
uint32_t BarStateColour(uint8_t* state);
// The surface temperature (K) of a tread lane in a slice.
float LaneTemperature(const Wheel& wheel, const Axle& axle, int slice, int lane, int inner);

void DrawThickLine(float width, float yScale, float x0, float y0, float x1, float y1, uint32_t colour);
void DrawWheelInfo(Car* car, int axle, float x, float y, float width, float height);

namespace WheelDisplay {
void DrawValues(Wheel& wheel, const Axle& axle, int cockpit, int simple);
void DrawBars(Wheel& wheel, const Axle& axle, int cockpit);
}  // namespace WheelDisplay
void DrawBarLabel(float x, const char* text, float scale, float y);
// Tests see the texts the views draw.
extern void (*WheelViewTextHook)(const char* text, float x, float y);
