/*
 * Decides whether the track map appears this frame, in which top corner and in which shade, and
 * leaves the drawing to DrawPathMap. The start-light indicator and the results can claim the same
 * corners, so the map gives way while its own is taken.
 */
#include "race/race_map.h"

#include "frame/config_keys.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/path_map.h"
#include "race/race.h"
#include "world/world.h"

namespace {

// The start-light indicator's corner (1 top left, 2 top right) while it
// shows, else 0.
int StartLightCorner() {
  const Race* race = CurrentRace;
  if (!race || !CurrentWorld || race->RaceLength == 0 || !(RaceInterfaceShown || LessonState > 1) ||
      !Config::StartLights)
    return 0;
  // With a StartDelay of 5 the indicator goes once StepCounter reaches 700.
  if (race->StepCounter >= (uint32_t)race->StartDelay * 100u + 200u || race->SessionState == 2) return 0;
  // A lesson or the first result moves a right-hand indicator to the left, where it displaces a
  // left-hand map instead.
  return Config::StartLights == 2 && !LessonState && !race->ResultCount ? 2 : 1;
}

}  // namespace

void DrawRaceMap(const GameSession& s, int place, float panelBottom, float top) {
  const Car* car = s.ViewedCar;
  const int corner = Config::ShowMap;
  if (!car || !RaceInterfaceShown || OverlayMode != 0 || corner < 1 || corner > 2) return;
  const Race* race = CurrentRace;
  const int resultsShown = race && race->ResultCount && (Config::ScreenOptions & 0x800);
  if ((corner == 2 && resultsShown) || corner == StartLightCorner()) return;
  const TrackPath* path = CurrentWorld ? CurrentWorld->Path : nullptr;
  if (!path) return;
  // Dark over the bright outside views, light from the car.
  uint32_t colour = 0xFFC0C0C0u;
  if (ViewMode == 0 || (ViewMode == 4 && s.OwnCarDrawMode != 3 && s.OwnCarDrawMode != 4)) colour = 0xFF404040u;
  const float* m = car->Orientation.m;
  const Vec3 forward{m[1], m[4], m[7]};
  if (corner == 1)
    DrawPathMap(path, forward, -1.0f, -top, 0.22f, colour, 4, car, place < 0 ? 255 : place);
  else
    DrawPathMap(path, forward, 0.56f, panelBottom, 0.22f, colour, 4, car, place < 0 ? 255 : place);
}
