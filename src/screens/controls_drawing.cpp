// The controls screen's steering indicator and pedal bars.
#include <cmath>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "screens/controls_screen.h"
#include "ui/colours.h"
#include "ui/panels.h"

namespace {

// The arc spans this much either side of straight up at full scale.
const float kArcSpan = 0.3f;
const float kArcStart = Pi * 0.5f;

// Screen units across per unit up, so that the arc is round on the display.
float AcrossScale() {
  const float aspect = DisplayHeight > 0 ? (float)DisplayWidth / (float)DisplayHeight : 4.0f / 3.0f;
  return (TripleScreenFlag ? 3.0f : 1.0f) / aspect;
}

void Ring(float cx, float cy, float r0, float r1, float d0, float d1, uint32_t argb) {
  const float k = AcrossScale();
  const float x[4] = {cx + r0 * std::cos(d0) * k, cx + r1 * std::cos(d0) * k, cx + r1 * std::cos(d1) * k,
                      cx + r0 * std::cos(d1) * k};
  const float y[4] = {cy + r0 * std::sin(d0), cy + r1 * std::sin(d0), cy + r1 * std::sin(d1),
                      cy + r0 * std::sin(d1)};
  QueueFilledQuad(x, y, argb);
}

void Needle(float cx, float cy, float direction, uint32_t argb) {
  // A thin radial quad from radius 1.702 to 1.718, about 0.004 wide.
  const float half = 0.002f / 1.71f;
  Ring(cx, cy, 1.702f, 1.718f, direction - half, direction + half, argb);
}

}  // namespace

void DrawSteeringArc(float angle, float reference, float scale) {
  if (!(scale > 0)) return;
  const float cx = 0.0f, cy = 2.5f - (1.0f - scale);
  const uint32_t arc = PackArgb(Config::ClockText), needle = PackArgb(Config::ClockNeedle);
  // Screen y grows downwards: straight up is the direction -pi/2.
  const float from = -kArcStart - kArcSpan, to = -kArcStart + kArcSpan;
  for (int i = 0; i < 12; ++i) {
    const float d0 = from + (to - from) * (float)i / 12.0f, d1 = from + (to - from) * (float)(i + 1) / 12.0f;
    Ring(cx, cy, 1.704f, 1.716f, d0, d1, arc);
  }
  auto direction = [&](float a) { return -(a * kArcSpan / scale) - kArcStart; };
  Needle(cx, cy, direction(reference), 0xFF000000u);
  Needle(cx, cy, direction(angle), needle);
}

void DrawPedalBars(float handbrake, float clutch, float brake, float throttle, float x, float y) {
  const struct {
    float Value;
    int R, G, B;
  } bars[4] = {{throttle, 160, 255, 160}, {brake, 250, 140, 120}, {clutch, 160, 160, 255}, {handbrake, 148, 148, 148}};
  for (int i = 0; i < 4; ++i) {
    const float x1 = x - 0.03f * (float)i, x0 = x1 - 0.03f;
    const float v = std::isfinite(bars[i].Value) ? std::fmin(std::fmax(bars[i].Value, 0.0f), 1.0f) : 0.0f;
    const uint32_t argb = PackArgb(bars[i].R, bars[i].G, bars[i].B);
    if (v > 0) QueueFilledRect(x0, y - 0.2f * v, x1, y, argb);
    if (bars[i].Value == 1.0f) {
      // A full pedal: a white outline over the bar from y - 0.2 + 0.01 down.
      const uint32_t white = 0xFFFFFFFFu;
      const float t = 0.004f, top = y - 0.2f + 0.01f;
      QueueFilledRect(x0, top, x1, top + t, white);
      QueueFilledRect(x0, top, x0 + t, y, white);
      QueueFilledRect(x1 - t, top, x1, y, white);
    }
  }
}
