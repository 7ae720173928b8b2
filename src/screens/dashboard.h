// The car's instruments: round dials (speedometer, rev counter with the gear,
// turbo gauge, clock, the small "TEMP" and "FUEL" gauges, a frame-rate
// gauge), the warning lights, the single-seaters' digital displays, the fuel
// and panel text lines, and the 92-byte dashboard output record.
#pragma once
#include <cstdint>

class Car;
struct Material;

struct Dial {
  int Maximum = 0;    // value of the last tick
  int Step = 0;       // value between two numbered ticks
  int RedLine = -1;   // tick from which style 3 draws red; -1 none
  float X = 0, Y = 0;  // centre (-1..+1)
  // 1 digital, 2 analog labelled every 4th tick, 3 twice the ticks with a red
  // line, 4 tenths labels, 5 clock face, 6 small gauge labelled every 10th.
  int Style = 2;
  int NeedleShown = 1;
  float RadiusX = 0.1f, RadiusY = 0.1f;
  float Start = 0, Sweep = 0;  // radians: the needle at Start + value / Maximum x Sweep
  const char* Name = nullptr;
  float Value = 0;  // -1 no needle

  void Init(int maximum, int step, const char* name, float start, float sweep);
};

// The seven dials.
extern Dial Speedometer, RevCounter, TurboGauge, ClockDial, TempGauge, FuelGauge, FrameRateGauge;
// The rev counter's name: the gear glyph and its terminator.
extern char GearGlyph[2];

enum DashboardLight {
  LightShift = 1, LightFlash = 2, LightHandbrake = 4, LightPitLimiter = 8, LightTraction = 16,
  LightLeftIndicator = 64, LightRightIndicator = 128, LightRevLimit = 256
};

void SetupDashboard();
void DrawDial(Dial& dial, float size, float yScale, int dim);
int GetDashboardLights(const Car* car, const Car* localCar);
// The glyph code of the car's gear: ",", "+", "1".."7" raised by 96; "-"
// raised (141) while neutral is passed on the way to another gear.
int GearGlyphCode(const Car* car);
void UpdateGearGlyph(const Car* car);
// At most 16 characters, each in a cell of the given advance.
void DrawFixedWidthText(const char* text, float x, float y, float size, float advance, uint32_t colour);
// "Fuel %.1f" and, with laps counted, the laps the fuel lasts ending at
// character 16; size at least 17.
void FormatFuelText(const Car* car, char* buffer, int size);
void DrawSmallGauges(const Car* car, int ownFigures);
// The car's dashboard texture for its kind 1..5; null without one.
Material* DrawCockpitDashboard(Car* car, const Car* localCar, float framesPerSecond);
// The on-screen dials above y, the lower edge of the picture.
void DrawScreenDashboard(Car* car, const Car* localCar, float y);

// The dashboard output record, little-endian.
struct DialixPack {
  uint8_t Bytes[92];
};
void FillDialixPacket(DialixPack* pack, const Car* car, const Car* localCar);

// Speeds in km/h (the player's speed display 1) and pressures in bar.
int SpeedInKmh();
int PressureInBar();
// 1 when the car's own figures (fuel, texts) may be shown: the local car,
// offline, or a multiplayer replay.
int ShowsOwnFigures(const Car* car, const Car* localCar);
// The texts drawn with the dashboard glyphs (gear, digital digits) through
// the glyph code's own character (tests see them here).
extern void (*DashboardTextHook)(const char* text, float x, float y, uint32_t colour);
// The dashboard material drawn this frame, until the own car's drawing uses it.
extern Material* DashboardMaterial;
