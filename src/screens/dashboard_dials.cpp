// The seven dials and their drawing: ticks, labels, the name, the needle or
// the clock's hands, and the digital form; the gear glyph and the text in
// fixed-width cells.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "physics/car.h"
#include "screens/dashboard.h"
#include "screens/player_profile.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/panels.h"
#include "ui/text_draw.h"

Dial Speedometer, RevCounter, TurboGauge, ClockDial, TempGauge, FuelGauge, FrameRateGauge;
char GearGlyph[2] = {(char)('+' + 96), 0};
void (*DashboardTextHook)(const char* text, float x, float y, uint32_t colour) = nullptr;

namespace {

// Angles grow counterclockwise on the screen, so a negative sweep turns clockwise. The main dials
// start at about -120 degrees, lower left, and turn 234 degrees over the top to just above the
// right-hand side. The small ones run from about 120 to 60 degrees, an arc across the top.
constexpr float MainStart = -2.0923008f, MainSweep = -4.0840704f;
constexpr float SmallStart = 2.0923008f, SmallSweep = -1.0461504f;
constexpr uint32_t RedTicks = 0xFFC81010u;

// The shift lets the low bit of one channel fall into the next; the mask drops it and alpha is put
// back. 0xFFC81010 becomes 0xFF640808.
uint32_t Halved(uint32_t c) { return (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu); }

// A quad along the angle a from radius k0 to k1 (multiples of the dial's
// radii), w0 wide at k0 and w1 at k1.
void Radial(const Dial& d, float a, float k0, float k1, float w0, float w1, float yScale, uint32_t colour) {
  const float c = std::cos(a), s = std::sin(a);
  // Widths are in horizontal screen units, so only their vertical part is multiplied by yScale. A
  // negative k0 starts the quad behind the centre, which gives the needle its tail.
  const float px = -s, py = -c;  // across the ray (y grows downwards)
  const float x0 = d.X + k0 * d.RadiusX * c, y0 = d.Y - k0 * d.RadiusY * s;
  const float x1 = d.X + k1 * d.RadiusX * c, y1 = d.Y - k1 * d.RadiusY * s;
  const float xs[4] = {x0 + px * w0 / 2, x1 + px * w1 / 2, x1 - px * w1 / 2, x0 - px * w0 / 2};
  const float ys[4] = {y0 + py * w0 / 2 * yScale, y1 + py * w1 / 2 * yScale, y1 - py * w1 / 2 * yScale,
                       y0 - py * w0 / 2 * yScale};
  QueueFilledQuad(xs, ys, colour);
}

void Ring(const Dial& d, float k, float width, float yScale, uint32_t colour) {
  const int n = 36;
  for (int i = 0; i < n; ++i) {
    const float a0 = TwoPi * (float)i / n, a1 = TwoPi * (float)(i + 1) / n;
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    // The width is in screen units while k counts radii, hence the division. With RadiusX 0.1 and
    // width 0.004, a ring at 1.36 runs from 1.34 to 1.38.
    const float ki = k - width / (2 * d.RadiusX), ko = k + width / (2 * d.RadiusX);
    const float xs[4] = {d.X + ki * d.RadiusX * c0, d.X + ko * d.RadiusX * c0, d.X + ko * d.RadiusX * c1,
                         d.X + ki * d.RadiusX * c1};
    const float ys[4] = {d.Y - ki * d.RadiusY * s0, d.Y - ko * d.RadiusY * s0, d.Y - ko * d.RadiusY * s1,
                         d.Y - ki * d.RadiusY * s1};
    QueueFilledQuad(xs, ys, colour);
  }
  (void)yScale;
}

// The dashboard glyph codes (gear characters and digits raised by 96 and
// 112) stand for their own characters.
char PlainCharacter(char raised) {
  // Plain char may be signed, and codes above 127 would then be negative and miss both ranges.
  // Code 165 gives 53, the character "5".
  const unsigned char c = (unsigned char)raised;
  return (char)(c >= 140 && c <= 151 ? c - 96 : c >= 160 && c <= 169 ? c - 112 : c);
}

// A text centred on a point.
void Centred(const char* text, float x, float y, float w, uint32_t colour) {
  const float h = w * 1.8f;
  char plain[32];
  size_t n = 0;
  for (; text[n] && n + 1 < sizeof plain; ++n) plain[n] = PlainCharacter(text[n]);
  plain[n] = 0;
  // The hook receives the raised codes and the centre point, before the text is made plain and
  // moved to its top left corner.
  if (DashboardTextHook) DashboardTextHook(text, x, y, colour);
  DrawText(plain, x - TextWidth(plain, w, 0) / 2, y - h / 2, w, h, colour, 0);
}

void DrawDigital(const Dial& d, uint32_t colour) {
  // The value is in metres per second; the factors give km/h or mph.
  const float factor = SpeedInKmh() ? 3.6f : 2.237f;
  float v = d.Value * factor;
  // The finite test comes first because converting NaN or infinity to int is undefined. The result
  // is cut, not rounded, and held to 0..999 so that three digits are enough: 27.9 m/s gives 100
  // km/h.
  int shown = std::isfinite(v) && v > 0 ? (v >= 999.0f ? 999 : (int)v) : 0;
  char digits[4] = {};
  int len = 0;
  char tmp[4];
  // The digits come out lowest first and are reversed below. The body runs at least once, so a
  // speed of 0 still shows one digit.
  do {
    tmp[len++] = (char)(160 + shown % 10);  // digit characters raised by 112
    shown /= 10;
  } while (shown && len < 3);
  for (int i = 0; i < len; ++i) digits[i] = tmp[len - 1 - i];
  const float h = 0.8f * d.RadiusY;
  Centred(digits, d.X, d.Y - 0.2f * d.RadiusY, h * 0.6f, colour);
  Centred(SpeedInKmh() ? "km/h" : "mph", d.X, d.Y + 0.55f * d.RadiusY, 0.25f * d.RadiusY, colour);
}

void DrawHands(const Dial& d, float size, float yScale, uint32_t colour) {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // Both hands are measured in dial units of one hour. At 15:30 the hour hand stands at about 3.5
  // and the minute hand at 30 x 0.2 = 6.
  const float hours = (float)(local.tm_hour % 12) + (float)local.tm_min * 0.01667f;
  const float minutes = (float)local.tm_min * 0.2f;
  // DrawDial has already turned away a Maximum of 0 or less, so this division is valid.
  const float perUnit = d.Sweep / (float)d.Maximum;
  Radial(d, d.Start + hours * perUnit, -0.16f, 0.6f, 0.066f * size * d.RadiusX, 0.044f * size * d.RadiusX, yScale,
         colour);
  Radial(d, d.Start + minutes * perUnit, -0.16f, 1.0f, 0.066f * size * d.RadiusX, 0.044f * size * d.RadiusX, yScale,
         colour);
}

}  // namespace

// Every field goes back to its default first, so style, position, radii and red line have to be
// set after this call, not before.
void Dial::Init(int maximum, int step, const char* name, float start, float sweep) {
  *this = Dial();
  Maximum = maximum;
  Step = step;
  Name = name;
  Start = start;
  Sweep = sweep;
}

void SetupDashboard() {
  Speedometer.Init(180, 5, nullptr, MainStart, MainSweep);
  // The dial keeps a pointer to GearGlyph, so UpdateGearGlyph changes the character shown without
  // another Init.
  RevCounter.Init(10, 1, GearGlyph, MainStart, MainSweep);
  TurboGauge.Init(15, 1, nullptr, MainStart, MainSweep);
  ClockDial.Init(12, 1, nullptr, Pi / 2, -TwoPi);
  TempGauge.Init(1, 1, "TEMP", SmallStart, SmallSweep);
  FuelGauge.Init(1, 1, "FUEL", SmallStart, SmallSweep);
  FrameRateGauge.Init(100, 5, nullptr, MainStart, MainSweep);
}

int GearGlyphCode(const Car* car) {
  if (!car) return '+' + 96;
  const int g = car->Gear;
  // This has to precede the plain test for gear 1, which would otherwise hide a change in
  // progress.
  if (g == 1 && car->TargetGear != 1) return '-' + 96;
  if (g <= 0) return ',' + 96;
  if (g == 1) return '+' + 96;
  // Gear 1 is neutral, so the number shown is one less: gear 3 gives code 146, drawn as "2". Gears
  // above 8 stay at "7".
  return '0' + (g - 1 > 7 ? 7 : g - 1) + 96;
}

void UpdateGearGlyph(const Car* car) {
  GearGlyph[0] = (char)GearGlyphCode(car);
  GearGlyph[1] = 0;
}

void DrawDial(Dial& d, float size, float yScale, int dim) {
  uint32_t text = 0xFF000000u | PackArgb(Config::ClockText), needle = 0xFF000000u | PackArgb(Config::ClockNeedle);
  uint32_t red = RedTicks;
  if (dim) text = Halved(text), needle = Halved(needle), red = Halved(red);
  if (d.Style == 1) {
    DrawDigital(d, text);
    return;
  }
  const float rim = 1.36f, b = size;
  const float textW = 0.032f * size;
  // A maximum or step of 0 (an edited engine, a small turbo) has no ticks.
  if (d.Maximum <= 0 || d.Step <= 0) {
    Ring(d, rim, 0.004f * size, yScale, text);
    if (d.Name) Centred(d.Name, d.X, d.Y + d.RadiusY * (d.Style == 6 ? 0.0f : 1.0f), 0.1f * size * d.RadiusX, text);
    return;
  }
  int ticks = d.Maximum / d.Step;
  // Style 3 puts a tick halfway between two numbered values, so i / 2 counts whole steps. A
  // maximum of 10 with step 1 gives 20 intervals and 21 ticks.
  if (d.Style == 3) ticks *= 2;
  // A step larger than the maximum divides to 0; one interval keeps angleStep finite.
  if (ticks <= 0) ticks = 1;
  // The clock's sweep is a full circle, so a closing tick would land on the first one. The other
  // dials need it at the end of their arc.
  const int drawn = d.Style == 5 ? ticks : ticks + 1;
  const float angleStep = d.Sweep / (float)ticks;
  const int longEvery = d.Style == 5 ? 3 : d.Style == 6 ? 10 : 2;
  int running = 0;
  for (int i = 0; i < drawn && i < 400; ++i) {
    const float a = d.Start + angleStep * (float)i;
    const int isLong = i % longEvery == 0;
    uint32_t colour = text;
    // The integer division lets the red begin exactly on a numbered tick: with RedLine 7 it starts
    // at tick 14, which carries the label 7 when the step is 1.
    if (d.Style == 3 && d.RedLine >= 0 && i / 2 >= d.RedLine) colour = red;
    if (isLong) Radial(d, a, (1 - 0.1f * b) * rim, rim, 0.02f * b, 0.02f * b, yScale, colour);
    else Radial(d, a, (1 - 0.05f * b) * rim, rim, 0.015f * b, 0.015f * b, yScale, colour);
    // Labels on the circle further in.
    char label[16] = {};
    // The variable running holds the tick's value. A style 2 dial with step 5 labels tick 4 with
    // 20, while style 4 shows the value 4 as "0.4". The clock leaves out the label at its top.
    switch (d.Style) {
      case 2: if (i % 4 == 0) snprintf(label, sizeof label, "%d", running); break;
      case 4: if (i % 4 == 0) snprintf(label, sizeof label, "%d.%d", running / 10, running % 10); break;
      case 3: if (i % 2 == 0) snprintf(label, sizeof label, "%d", running); break;
      case 5: if (i % 3 == 0 && i) snprintf(label, sizeof label, "%d", running); break;
      case 6: if (i % 10 == 0) snprintf(label, sizeof label, "%d", running / 10); break;
      default: break;
    }
    if (label[0]) {
      // Labels sit inside the inner end of the long ticks: at size 1 that is 1.156 radii against
      // 1.224.
      const float k = (1 - 0.15f * b) * rim;
      Centred(label, d.X + k * d.RadiusX * std::cos(a), d.Y - k * d.RadiusY * std::sin(a), textW, colour);
    }
    // In style 3 two ticks make one step, so the value moves on only after an odd tick.
    if (d.Style != 3 || i % 2 == 1) running += d.Step;
  }
  if (d.Name) {
    if (d.Style == 6) Centred(d.Name, d.X, d.Y, 0.04f * size, text);
    else Centred(d.Name, d.X, d.Y + d.RadiusY, 0.1f * size, text);
  }
  if (d.Style == 5) {
    DrawHands(d, size, yScale, needle);
    return;
  }
  // An infinite or NaN value would give the quad invalid corners, so the needle is left out as it
  // is for -1.
  if (!d.NeedleShown || d.Value == -1.0f || !std::isfinite(d.Value)) return;
  // The needle turns by the value's share of the maximum: 90 on a dial of 180 points to the middle
  // of the sweep.
  const float a = d.Start + d.Value / (float)d.Maximum * d.Sweep;
  Radial(d, a, -0.16f, 1.0f, 0.066f * size * d.RadiusX, 0.044f * size * d.RadiusX, yScale, needle);
}

void DrawFixedWidthText(const char* text, float x, float y, float size, float advance, uint32_t colour) {
  if (!text) return;
  if (DashboardTextHook) DashboardTextHook(text, x, y, colour);
  for (int i = 0; i < 16 && text[i]; ++i) {
    const char one[2] = {PlainCharacter(text[i]), 0};
    // A blank draws nothing but still takes its cell, because positions come from the index i.
    if (one[0] == ' ') continue;
    const float w = TextWidth(one, size, 0);
    // A character wider than its cell is squeezed to fit, with its height kept: width 0.03 in a
    // cell of 0.02 gives a scale of about 0.67. Narrower ones keep their width and are centred.
    const float scale = w > advance && w > 0 ? advance / w : 1.0f;
    const float cellX = x + advance * (float)i;
    DrawText(one, cellX + (advance - w * scale) / 2, y, size * scale, size * 1.8f, colour, 0);
  }
}

// The option is read from the current profile on each call, so a change takes effect at the next
// drawing without a new SetupDashboard.
int SpeedInKmh() { return PlayerProfile::Current.Options[OPT_SPEED_DISPLAY] != 0; }
int PressureInBar() { return PlayerProfile::Current.Options[OPT_PRESSURE_DISPLAY] != 0; }
