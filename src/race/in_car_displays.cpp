/*
 * Draws a car's instruments in two stages around the scene. Before it, DrawSessionDashboard
 * renders the cockpit dashboard into a texture and leaves it in DashboardMaterial; after it,
 * DrawDashboardFallback shows whatever is still there as a flat panel and clears it. The dials and
 * the panel picked by InfoDisplay are drawn straight to the screen, and InCarPanelKey feeds keys
 * to the same panel, so both must agree on what InfoDisplay means.
 */
#include "race/in_car_displays.h"

#include <cmath>
#include <cstdio>

#include "frame/config_keys.h"
#include "frame/main_window.h"
#include "frame/window_services_pending.h"
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "physics/car.h"
#include "frame/screen.h"
#include "race/game_session.h"
#include "race/session_camera.h"
#include "screens/car_panels.h"
#include "screens/custom_views.h"
#include "screens/dashboard.h"
#include "screens/wheel_views.h"
#include "ui/panels.h"
#include "ui/text_draw.h"

namespace {

// 16000 over the sum is the mean rate of sixteen times in milliseconds: sixteen frames of 20 ms
// sum to 320 and give 50. An empty ring gives 0 instead of a division by zero.
float FramesPerSecond() {
  int sum = 0;
  for (int t : FrameTimeRing) sum += t;
  return sum > 0 ? 16000.0f / (float)sum : 0.0f;
}

// In views 3 and up bit 1 asks for these dials, while bit 0 asks for the cockpit dashboard, so
// both can be on at once.
int DialsWanted() {
  if (ViewMode <= 2) return Config::ClocksExternal != 0;
  if (ViewMode == 3) return (Config::ClocksInternal & 2) != 0;
  return (CustomView.ClocksMode & 2) != 0;
}

// The acceleration readout under the wheel panels.
void DrawAcceleration(const Car& car) {
  QueueFilledRect(-0.2f, 0.895f, 0.2f, 0.95f, 0xFF000000u);
  FlushPanelBatch();
  const uint32_t yellow = 0xFFC0C000u;
  const float lateral = car.GForce[0], forward = car.GForce[1];
  auto mark = [](float v, char negative, char positive) {
    // Below 0.005 the value rounds to 0.00, so a neutral mark stands in place of a direction.
    return std::fabs(v) < 0.005f ? (char)0x95 : v < 0 ? negative : positive;
  };
  char text[24];
  snprintf(text, sizeof text, "%.2f %c", (double)std::fabs(lateral), mark(lateral, (char)0x8b, (char)0x9b));
  DrawText(text, -0.05f - TextWidth(text, 0.02f, 0), 0.905f, 0.02f, 0.04f, yellow, 0);
  snprintf(text, sizeof text, "%c %.2f", mark(forward, (char)0x90, (char)0x8f), (double)std::fabs(forward));
  DrawText(text, 0.05f, 0.905f, 0.02f, 0.04f, yellow, 0);
}

}  // namespace

void DrawSessionDashboard(GameSession* s) {
  // Cleared before any return, so that the fallback cannot show a dashboard left from an earlier
  // frame.
  DashboardMaterial = nullptr;
  if (!s || !s->ViewedCar || s->LookDirection || !IsDashboardShown()) return;
  DashboardMaterial = DrawCockpitDashboard(s->ViewedCar, s->LocalCar, FramesPerSecond());
}

void DrawDashboardFallback() {
  Material* m = DashboardMaterial;
  // Taken and cleared in one go, so a second call in the same frame draws nothing.
  DashboardMaterial = nullptr;
  if (!m) return;
  const float f = 0.006f;
  QueueFilledRect(-0.2f - f, 0.38f - f, 0.2f + f, 0.62f + f, 0xFF808080u);
  FlushPanelBatch();
  SetScreenMaterial(m);
  const int a = AddScreenVertex(-0.2f, 0.38f, 0.0f, 0.0f, 0xFFFFFFFFu);
  const int b = AddScreenVertex(0.2f, 0.38f, 1.0f, 0.0f, 0xFFFFFFFFu);
  // The texture's v stops at 0.5, so the panel shows half of its height.
  const int c = AddScreenVertex(0.2f, 0.62f, 1.0f, 0.5f, 0xFFFFFFFFu);
  const int d = AddScreenVertex(-0.2f, 0.62f, 0.0f, 0.5f, 0xFFFFFFFFu);
  AddBatchTriangle(a, b, c);
  AddBatchTriangle(a, c, d);
  FlushScreenBatch();
}

int DrawSuspensionOverlay(GameSession* s) {
  Car* car = s ? s->ViewedCar : nullptr;
  if (OverlayMode != 1 || !car || car->RemoteCar || (s->Parent && s->Parent->Child)) return 0;
  DrawWheelInfo(car, 1, 0.05f, -0.95f, 0.9f, 0.68f);
  DrawWheelInfo(car, 0, 0.05f, 0.27f, 0.9f, 0.68f);
  return 1;
}

// Needs a session, as s is read without a test. The dials come before the returns and so stay
// visible when the interface is hidden.
void DrawInCarDisplays(GameSession* s, float top) {
  Car* car = s->ViewedCar;
  if (car && DialsWanted()) DrawScreenDashboard(car, s->LocalCar, top);
  if (s->FromEntry) {
    // Closes the settings and pit panels, which also stops InCarPanelKey from taking keys for
    // them.
    if (InfoDisplay > 2) InfoDisplay = 0;
    return;
  }
  if (!RaceInterfaceShown || OverlayMode || !car || car->WheelCount != 4 || (s->Parent && s->Parent->Child)) return;
  const int names = Config::ShowNames == 1;
  if (InfoDisplay == 1 || InfoDisplay == 2) {
    // The name list or a pit job hides the wheel panels, but the acceleration readout still
    // follows.
    if (!names && !car->PitJob)
      for (int i = 0; i < car->WheelCount; ++i) {
        Wheel& w = car->Wheels[i];
        const Axle& axle = car->Axles[w.AxleIndex & 1];
        if (InfoDisplay == 1) WheelDisplay::DrawValues(w, axle, ViewMode >= 3, 0);
        else WheelDisplay::DrawBars(w, axle, ViewMode >= 3);
      }
    DrawAcceleration(*car);
  } else if ((InfoDisplay == 3 || InfoDisplay == 4) && !names && !car->RemoteCar && !IsReplayPlayback()) {
    if (InfoDisplay == 3) DrawLiveSettings(car);
    else DrawPitInstructions(car);
  }
}

int InCarPanelKey(GameSession* s, int code) {
  // The keys change the local car, so they count only while that car is the one in view.
  if (!s || (InfoDisplay != 3 && InfoDisplay != 4) || !s->LocalCar || s->ViewedCar != s->LocalCar) return 0;
  if (s->ReplayPlayback || s->PromptOverGame) return 0;
  if (code != 13 && (code < 256 || code > 259)) return 0;
  if (InfoDisplay == 3) LiveSettingsKey(s->LocalCar, code);
  else PitInstructionsKey(s->LocalCar, code);
  return 1;
}
