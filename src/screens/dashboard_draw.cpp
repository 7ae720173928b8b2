// The dashboards: the car's cockpit dashboard rendered into its dial texture
// by dashboard kind (1 black clocks, 2 white clocks, 3 the formula car's
// large rev counter, 4 and 5 the single-seaters' digital wheel displays),
// and the on-screen dials over the 3D view.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "frame/constants.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/materials.h"
#include "graphics/shared_textures.h"
#include "graphics/text_batch.h"
#include "graphics/textures.h"
#include "physics/car.h"
#include "screens/car_panels.h"
#include "screens/dashboard.h"
#include "ui/colours.h"
#include "ui/panels.h"
#include "ui/text_draw.h"

Material* DashboardMaterial = nullptr;

namespace {

// Opaque dark grey for lamps that are off and rev segments not yet reached, so they still show
// against a black face.
constexpr uint32_t Unlit = 0xFF202020u;

// The alpha byte is forced to 255 whatever PackArgb puts there, because the dashboard colours are
// all drawn opaque.
uint32_t Argb(int r, int g, int b) { return 0xFF000000u | PackArgb(r, g, b); }

// Converts metres per second to the chosen display unit: 50 m/s becomes 180 km/h or about 112 mph.
float UnitFactor() { return SpeedInKmh() ? 3.6f : 2.237f; }
float SpeedSize(float kmh, float mph) { return SpeedInKmh() ? kmh : mph; }

// Any nonzero lit counts as on, so callers can pass a masked flag such as lights & LightShift
// without turning it into 0 or 1.
void Lamp(float x, float y, float radius, int lit, uint32_t on, uint32_t off) {
  DrawDisc(16, x, y, radius, lit ? on : off, 0);
}

// The rev counter of the car, numbered by thousands of rpm.
void SetRevCounter(const Car* car, float x, float y, float radius) {
  int range[3];
  car->CarEngine.GetRevGaugeRange(range);
  Dial& d = RevCounter;
  d.Maximum = range[0];
  d.Step = range[1];
  d.RedLine = range[2];
  d.Style = 3;
  d.X = x, d.Y = y;
  d.RadiusX = d.RadiusY = radius;
  // Radians per second times 1/(2 pi) gives turns per second, and 0.06 turns those into thousands
  // of rpm: 1000 rad/s is 159.2 turns a second and reads 9.55.
  d.Value = car->CarEngine.Speed * 0.15923566f * 0.06f;
  // The gear is shown through the dial's name, so UpdateGearGlyph has to run for this car before
  // the dial is drawn.
  d.Name = GearGlyph;
}

// The digital style gets the speed in metres per second as it stands, while the needle style gets
// it in the display unit, which is also the unit of Maximum.
void SetSpeedometer(const Car* car, int digital, float x, float y, float rx, float ry) {
  Dial& d = Speedometer;
  d.Style = digital ? 1 : 2;
  d.X = x, d.Y = y;
  d.RadiusX = rx, d.RadiusY = ry;
  const float f = UnitFactor();
  d.Value = digital ? car->SpeedoSpeed : car->SpeedoSpeed * f;
  // The scale ends at the next ten above the top speed: 252 gives 260, and exactly 250 also gives
  // 260, so the estimated top speed stays short of the end.
  d.Maximum = 10 * ((int)std::floor(car->TopSpeedEstimate * f / 10.0f) + 1);
  d.Step = 5;
}

int HasTurbo(const Car* car) { return (car->CarEngine.Flags & Engine::TurboBit) != 0; }

void SetTurbo(const Car* car, float x, float y, float radius) {
  Dial& d = TurboGauge;
  // Bar mode counts in tenths, so a boost of 0.8 reads 8 on the style made for it. Otherwise 14.7
  // psi to the atmosphere makes the same boost 11.76.
  const float factor = PressureInBar() ? 10.0f : 14.7f;
  d.Style = PressureInBar() ? 4 : 2;
  d.X = x, d.Y = y;
  d.RadiusX = d.RadiusY = radius;
  d.Value = car->CarEngine.Boost * factor;
  // Rounded rather than cut off: a full boost of 11.76 gives a scale to 12, where truncation would
  // end it at 11, below the needle's highest reading.
  d.Maximum = (int)std::lround(car->CarEngine.MaxBoost * factor);
  d.Step = 1;
}

// Shift level of the digital display: 4 with the shift light, else by the
// engine's shift-light speeds.
int ShiftLevel(const Car* car, int lights) {
  if (lights & LightShift) return 4;
  const float limit = car->CarEngine.RevLimit, w = car->CarEngine.Speed;
  // With a limit of 1000 the steps are 840, 900 and 960: the lowest lies as far under b as b lies
  // under a. Level 1 starts above 840, level 2 above 900 and level 3 above 960.
  const float a = 0.96f * limit, b = 0.90f * limit;
  return w > a ? 3 : w > b ? 2 : w > b - (a - b) ? 1 : 0;
}

void DrawDigitalWheel(Car* car, const Car* localCar, int lights, uint32_t textColour) {
  const int level = ShiftLevel(car, lights);
  // The same column of lamps is drawn at both edges, mirrored by the sign of side. Only the second
  // lamp differs: pit limiter on the left, traction control on the right.
  for (int side = -1; side <= 1; side += 2) {
    const float x = 0.85f * (float)side;
    Lamp(x, -0.425f, 0.1f, lights & LightRevLimit, Argb(250, 30, 30), Unlit);
    if (side < 0) Lamp(x, -0.3f, 0.1f, lights & LightPitLimiter, Argb(30, 200, 30), Unlit);
    else Lamp(x, -0.3f, 0.1f, lights & LightTraction, Argb(48, 48, 255), Unlit);
    Lamp(x, -0.175f, 0.1f, lights & LightHandbrake, Argb(180, 30, 30), Unlit);
    const uint32_t colours[4] = {Argb(30, 180, 30), Argb(160, 160, 30), Argb(230, 120, 30), Argb(250, 30, 30)};
    // The shift lamps run outwards from the centre on both sides, from 0.25 to 0.70. Lamp i needs
    // a level above i, so level 2 lights green and yellow, and the red pair needs level 4, the
    // shift light itself.
    for (int i = 0; i < 4; ++i) Lamp((0.25f + 0.15f * (float)i) * (float)side, -0.8f, 0.1f, level > i, colours[i], Unlit);
  }
  DrawFixedWidthText(GearGlyph, -0.11f, -0.98f, 0.22f, 0.22f, textColour);
  // The speed x 10 with a point before the last digit, in dashboard digits.
  int speed = (int)(car->SpeedoSpeed * UnitFactor() * 10.0f);
  // Held to four digits, because the text below picks out exactly digits[0] to digits[3]. At 50
  // m/s in km/h the value is 1800 and shows as 180.0.
  speed = speed < 0 ? 0 : speed > 9999 ? 9999 : speed;
  char digits[8];
  snprintf(digits, sizeof digits, "%04d", speed);
  // Adding 112 moves '0' to '9' from codes 48..57 to 160..169, where the dashboard digits lie. The
  // point keeps its ordinary code.
  const char shown[6] = {(char)(digits[0] + 112), (char)(digits[1] + 112), (char)(digits[2] + 112), '.',
                         (char)(digits[3] + 112), 0};
  // Taking off half the width of five characters of 0.1 centres the text on 0.45. The lap time
  // below is centred on -0.45 in the same way.
  DrawFixedWidthText(shown, 0.45f - 2.5f * 0.1f, -0.72f - 0.135f, 0.15f, 0.1f, textColour);
  // Lap times count hundredths of a second, and only the seconds within the minute are shown: 8345
  // gives 23.45. With no previous lap the figures are zero.
  const int lap = car->PrevLapTime > 0 ? car->PrevLapTime : 0;
  char lapText[16];
  snprintf(lapText, sizeof lapText, "%2d.%2d", lap / 100 % 60, lap % 100);
  DrawFixedWidthText(lapText, -0.45f - 2.5f * 0.1f, -0.72f - 0.135f, 0.15f, 0.1f, textColour);
  if (ShowsOwnFigures(car, localCar)) {
    char fuel[20], panel[32];
    FormatFuelText(car, fuel, sizeof fuel);
    FormatLiveSettingText(car, panel);
    DrawFixedWidthText(fuel, -0.75f, -0.45f, 0.06f, 0.065f, textColour);
    DrawFixedWidthText(panel, -0.75f, -0.25f, 0.06f, 0.065f, textColour);
  }
}

// Kind 3: the large drawn rev counter across the top.
void DrawFormulaCounter(const Car* car, uint32_t textColour) {
  int range[3];
  car->CarEngine.GetRevGaugeRange(range);
  // Two segments for each labelled step, so a range of 8 in steps of 1 gives 16. The step is a
  // divisor here and below and must not be zero.
  const int ticks = range[0] / range[1] * 2;
  // The arc starts at -225 degrees and turns a further -90. As y grows downwards and the sine is
  // subtracted, this runs from upper left over the top to upper right.
  const float start = -3.9269909f, sweep = -Pi / 2, radius = 0.9f, cx = 0.0f, cy = 0.35f;
  const float value = car->CarEngine.Speed * 0.15923566f * 0.06f;
  // The engine speed measured in segments: 6.3 thousand in steps of 1 gives 12.6, which lights
  // segments 0 to 12.
  const float shownTicks = value / (float)range[1] * 2.0f;
  for (int i = 0; i < ticks; ++i) {
    const float a0 = start + sweep * (float)i / (float)ticks, a1 = start + sweep * (float)(i + 1) / (float)ticks;
    const float inner = 0.8f * radius;
    // The corners go round the segment, inner and outer at its start angle, then outer and inner
    // at its end angle. The ys below must keep the same order.
    const float xs[4] = {cx + inner * std::cos(a0), cx + radius * std::cos(a0), cx + radius * std::cos(a1) * 0.999f,
                         cx + inner * std::cos(a1)};
    const float ys[4] = {cy - inner * std::sin(a0), cy - radius * std::sin(a0), cy - radius * std::sin(a1),
                         cy - inner * std::sin(a1)};
    const int red = i / 2 >= range[2];
    QueueFilledQuad(xs, ys, (float)i < shownTicks ? (red ? Argb(250, 30, 30) : textColour) : Unlit);
    // Even segments begin a whole step and carry its number. The loop stops before the end of the
    // arc, so a range of 8 in steps of 1 is labelled 0 to 7.
    if (i % 2 == 0) {
      char label[8];
      snprintf(label, sizeof label, "%d", i / 2 * range[1]);
      const float k = 0.7f * radius;
      DrawFixedWidthText(label, cx + k * std::cos(a0) - 0.03f, cy - k * std::sin(a0) - 0.04f, 0.05f, 0.03f,
                         textColour);
    }
  }
}

// The dials are shared globals that DrawScreenDashboard also places, so position, size and style
// are set again before each draw.
void DrawAnalogSet(Car* car, float framesPerSecond, int dim) {
  SetRevCounter(car, -0.52f, -0.5f, 0.34f);
  DrawDial(RevCounter, 2.4f, 1.0f, dim);
  if (Config::DigitalSpeedo) SetSpeedometer(car, 1, 0.6f, -0.8f, 0.25f, 0.4f);
  else SetSpeedometer(car, 0, 0.5f, -0.5f, 0.34f, 0.34f);
  DrawDial(Speedometer, SpeedSize(1.6f, 2.2f), 1.0f, dim);
  if (HasTurbo(car)) {
    SetTurbo(car, 0.75f, 0.24f, 0.175f);
    DrawDial(TurboGauge, 1.8f, 1.0f, dim);
  } else {
    // Without a turbo the frame rate takes the turbo gauge's place. Maximum and Step are not set
    // here, so the dial keeps the ones it already holds.
    Dial& d = FrameRateGauge;
    d.Style = 2;
    d.X = 0.75f, d.Y = 0.24f;
    d.RadiusX = d.RadiusY = 0.175f;
    d.Value = framesPerSecond > 100.0f ? 100.0f : framesPerSecond;
    DrawDial(d, 1.8f, 1.0f, dim);
  }
  ClockDial.Style = 5;
  ClockDial.X = -0.75f, ClockDial.Y = 0.25f;
  ClockDial.RadiusX = ClockDial.RadiusY = 0.175f;
  DrawDial(ClockDial, 1.8f, 1.0f, dim);
}

}  // namespace

void DrawSmallGauges(const Car* car, int ownFigures) {
  const int dim = DoubleColourMode != 0;
  Dial* gauges[2] = {&TempGauge, &FuelGauge};
  for (int i = 0; i < 2; ++i) {
    Dial& d = *gauges[i];
    d.X = i ? 0.25f : -0.25f;
    d.Y = 0.42f;
    d.RadiusX = d.RadiusY = 0.28f;
    d.Maximum = 10, d.Step = 1, d.Style = 6;
  }
  TempGauge.Value = 3.33f;
  // Hides only the needle: the fuel gauge's face is drawn for every car.
  FuelGauge.NeedleShown = ownFigures;
  // Fuel as tenths of the tank, so 30 of 60 reads 5. A car without a capacity reads empty instead
  // of dividing by zero.
  FuelGauge.Value = car->FuelCapacity > 0.0f ? car->Fuel / car->FuelCapacity * 10.0f : 0.0f;
  DrawDial(TempGauge, 1.8f, 2.0f, dim);
  DrawDial(FuelGauge, 1.8f, 2.0f, dim);
}

// Draws into the texture of the car's dashboard kind and returns its material. Null means that
// nothing was drawn or changed: no car, a kind outside 1 to 5, which would also index past the
// materials, or no texture to draw into.
Material* DrawCockpitDashboard(Car* car, const Car* localCar, float framesPerSecond) {
  if (!car || car->ClockType < 1 || car->ClockType > 5) return nullptr;
  const int kind = car->ClockType;
  Material* material = SharedMaterials.Clocks[kind - 1];
  if (!material || !material->texture || !material->texture->texture) return nullptr;
  const int dim = DoubleColourMode != 0;
  uint32_t clear = 0xFF000000u;
  // The dials take their colours from Config, so some kinds overwrite these two for the time of
  // the drawing. Both must be put back before returning, or the replaced colours would reach the
  // on-screen dials and the config file.
  const Colour4 savedText = Config::ClockText, savedNeedle = Config::ClockNeedle;
  uint32_t textColour = 0xFF000000u | PackArgb(Config::ClockText);
  switch (kind) {
    case 2:
      clear = dim ? 0xFF808080u : 0xFFFFFFFFu;
      Config::ClockText = Config::ClockNeedle = Colour4{0, 0, 0, 255};
      textColour = 0xFF000000u;
      break;
    case 3: clear = 0xFF000000u | PackArgb(Config::CAWDash); break;
    case 4: textColour = 0xFF000000u | PackArgb(Config::CAQDash); break;
    case 5: textColour = 0xFF000000u | PackArgb(Config::HMDDash); break;
    default: break;
  }
  const int triple = TripleScreenFlag;
  // The texture is a single face, not a view across three screens, so the flag is off while it is
  // the target and comes back after RestoreBackBuffer.
  TripleScreenFlag = 0;
  SetRenderTexture(material->texture, 0);
  BeginFrame();
  ClearScreen(clear, 0, 1);
  // Has to come before any drawing below, since each kind shows GearGlyph either as text or as the
  // rev counter's name.
  UpdateGearGlyph(car);
  const int lights = GetDashboardLights(car, localCar);
  const int own = ShowsOwnFigures(car, localCar);
  if (kind == 4 || kind == 5) {
    DrawDigitalWheel(car, localCar, lights, textColour);
  } else if (kind == 3) {
    DrawFormulaCounter(car, textColour);
    DrawFixedWidthText(GearGlyph, -0.1f, -0.67f - 0.18f, 0.2f, 0.2f, textColour);
    if (own) {
      char fuel[20], panel[32];
      FormatFuelText(car, fuel, sizeof fuel);
      FormatLiveSettingText(car, panel);
      DrawFixedWidthText(fuel, -0.6f, -0.25f, 0.04f, 0.045f, textColour);
      DrawFixedWidthText(panel, -0.6f, -0.15f, 0.04f, 0.045f, textColour);
    }
    Lamp(-0.1f, -0.62f, 0.05f, lights & LightShift, Argb(250, 30, 30), Unlit);
    // Indicators and pit limiter share the middle lamp, and a lit indicator wins.
    if (lights & (LightLeftIndicator | LightRightIndicator)) Lamp(0.0f, -0.62f, 0.05f, 1, Argb(250, 150, 30), Unlit);
    else Lamp(0.0f, -0.62f, 0.05f, lights & LightPitLimiter, Argb(30, 200, 30), Unlit);
    Lamp(0.1f, -0.62f, 0.05f, lights & LightHandbrake, Argb(180, 30, 30), Unlit);
    SetSpeedometer(car, 1, 0.56f, -0.58f, 0.22f, 0.352f);
    // A sum above 384 means an average channel above 128, a bright background, and there the
    // digital speed is written in black: 200 + 150 + 60 = 410 does so. The saved colour returns
    // right after the dial, before the small gauges are drawn.
    Config::ClockText = Config::CAWDash.R + Config::CAWDash.G + Config::CAWDash.B > 384 ? Colour4{0, 0, 0, 255}
                                                                                         : savedText;
    DrawDial(Speedometer, SpeedSize(1.6f, 2.2f), 1.0f, dim);
    Config::ClockText = savedText;
  }
  if (kind == 1 || kind == 2) {
    const float radius = kind == 2 ? 0.06f : 0.05f;
    const uint32_t off = kind == 2 ? 0xFF000000u : Unlit;
    Lamp(-0.62f, -0.66f, radius, lights & LightShift, Argb(250, 30, 30), off);
    if (lights & (LightLeftIndicator | LightRightIndicator)) Lamp(-0.52f, -0.66f, radius, 1, Argb(250, 150, 30), off);
    else Lamp(-0.52f, -0.66f, radius, lights & LightPitLimiter, Argb(30, 200, 30), off);
    // The third lamp is the handbrake's. Only the black clocks also use it for traction control,
    // in blue and while the handbrake is off.
    if (kind == 1 && !(lights & LightHandbrake) && (lights & LightTraction))
      Lamp(-0.42f, -0.66f, radius, 1, Argb(48, 48, 255), off);
    else Lamp(-0.42f, -0.66f, radius, lights & LightHandbrake, kind == 1 ? Argb(150, 30, 30) : Argb(180, 30, 30), off);
  }
  // The formula kind is left out because it has already drawn its own rev counter and speedometer.
  if (kind != 3) DrawAnalogSet(car, framesPerSecond, dim);
  DrawSmallGauges(car, own);
  // Batched panels and text have to go out while the texture is still the target: flushed after
  // RestoreBackBuffer they would land on the screen.
  FlushPanelBatch();
  ScreenTextBatch->Flush();
  EndFrame();
  RestoreBackBuffer();
  TripleScreenFlag = triple;
  Config::ClockText = savedText;
  Config::ClockNeedle = savedNeedle;
  return material;
}

void DrawScreenDashboard(Car* car, const Car* localCar, float y) {
  if (!car) return;
  // With this names setting both groups move 0.52 towards the centre: the speedometer from 0.8 to
  // 0.28, the rev counter from -0.8 to -0.28.
  const float offset = Config::ShowNames == 1 ? 0.52f : 0.0f;
  // Width over height of one screen: 5760 by 1080 across three screens gives 5.33 / 3 = 1.78. A
  // height of zero falls back to 4:3 instead of dividing by it.
  float aspect = DisplayHeight > 0 ? (float)DisplayWidth / (float)DisplayHeight : 4.0f / 3.0f;
  if (TripleScreenFlag) aspect /= 3.0f;
  UpdateGearGlyph(car);
  const float x = 0.8f - offset;
  if (Config::DigitalSpeedo) SetSpeedometer(car, 1, x, y - 0.2f, 0.1f, 0.16f * aspect / 1.6f);
  else SetSpeedometer(car, 0, x, y - 0.25f, 0.1f, 0.1f * aspect);
  DrawDial(Speedometer, SpeedSize(0.6f, 0.8f), aspect, 0);
  const float revX = offset - 0.8f;
  SetRevCounter(car, revX, y - 0.25f, 0.1f);
  // SetRevCounter makes both radii equal, so the height is stretched afterwards and before
  // drawing. At an aspect of 1.6, 0.1 across and 0.16 down look round.
  RevCounter.RadiusY = 0.1f * aspect;
  DrawDial(RevCounter, 0.8f, aspect, 0);
  const int lights = GetDashboardLights(car, localCar);
  const float ly = y - 0.32f;
  DrawDisc(12, revX - 0.03f, ly, 0.02f, (lights & LightShift) ? Argb(255, 80, 80) : Unlit, 1);
  if (lights & (LightLeftIndicator | LightRightIndicator)) DrawDisc(12, revX, ly, 0.02f, Argb(255, 200, 80), 1);
  else DrawDisc(12, revX, ly, 0.02f, (lights & LightPitLimiter) ? Argb(60, 240, 60) : Unlit, 1);
  if (lights & LightHandbrake) DrawDisc(12, revX + 0.03f, ly, 0.02f, Argb(200, 50, 50), 1);
  else DrawDisc(12, revX + 0.03f, ly, 0.02f, (lights & LightTraction) ? Argb(48, 48, 255) : Unlit, 1);
  if (HasTurbo(car)) {
    SetTurbo(car, offset - 0.64f, y - 0.12f, 0.04f);
    TurboGauge.RadiusY = 0.04f * aspect;
    DrawDial(TurboGauge, 0.6f, aspect, 0);
  }
  // DrawSmallGauges uses this same dial at another size and place, so every field it changes is
  // set again here.
  Dial& f = FuelGauge;
  f.Style = 6, f.Maximum = 10, f.Step = 1;
  f.X = offset - 0.94f, f.Y = y - 0.4f;
  f.RadiusX = 0.06f, f.RadiusY = 0.06f * aspect;
  f.NeedleShown = ShowsOwnFigures(car, localCar);
  f.Value = car->FuelCapacity > 0.0f ? car->Fuel / car->FuelCapacity * 10.0f : 0.0f;
  DrawDial(f, 0.38f, aspect, 0);
  FlushPanelBatch();
}
