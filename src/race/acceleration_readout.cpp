/*
 * Draws a box and two yellow figures from the viewed car's GForce pair, after a row of checks that
 * leave the screen untouched when the readout does not apply. The figures are printed without
 * sign, and the glyph beside each one carries the direction.
 */
#include "race/acceleration_readout.h"

#include <cmath>
#include <cstdio>

#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/interface_text.h"
#include "ui/panels.h"

namespace {

constexpr uint32_t ReadoutYellow = 0xFFC0C000u;

// The glyph of a value: the dot near 0, else the arrow of its sign.
char Glyph(float g, char negative, char positive) {
  // The limit matches the two decimals printed: 0.004 shows 0.00 with the dot, 0.006 shows 0.01
  // with an arrow.
  if (std::fabs(g) <= 0.005f) return (char)0x95;
  return g < 0.0f ? negative : positive;
}

}  // namespace

void DrawAccelerationReadout(GameSession* s) {
  // A session from the entry screen has only the wheel panels.
  if (s->FromEntry && InfoDisplay > 2) InfoDisplay = 0;
  const Car* car = s->ViewedCar;
  if (!RaceInterfaceShown || OverlayMode != 0 || !car || car->WheelCount != 4) return;
  if (s->Parent && s->Parent->Child) return;
  if (InfoDisplay != 1 && InfoDisplay != 2) return;
  QueueFilledRect(-0.2f, 0.895f, 0.2f, 0.95f, 0x60000000u);
  FlushPanelBatch();
  // A NaN or infinite value is shown as 0.00.
  const float lateral = std::isfinite(car->GForce[0]) ? car->GForce[0] : 0.0f;
  const float along = std::isfinite(car->GForce[1]) ? car->GForce[1] : 0.0f;
  char text[32];
  snprintf(text, sizeof text, "%.2f %c", std::fabs(lateral), Glyph(lateral, (char)0x8b, (char)0x9b));
  SayRight(text, -0.05f, 0.905f, 0.02f, 0.04f, ReadoutYellow);
  snprintf(text, sizeof text, "%c %.2f", Glyph(along, (char)0x90, (char)0x8f), std::fabs(along));
  Say(text, 0.05f, 0.905f, 0.02f, 0.04f, ReadoutYellow);
}
