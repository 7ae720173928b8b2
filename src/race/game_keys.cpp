// The keys pressed while a session is shown: the ones every session takes
// (viewed car, views, overlays, pause), the replay-only ones, and the rest
// of the race's keys, which leave the driving keys to the controls unless
// Shift is held. Keys arrive as the window's virtual-key codes.
#include "race/game_keys.h"

#include <cstdio>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "input/control_assignments.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/in_car_displays.h"
#include "race/race.h"
#include "race/session_camera.h"
#include "race/session_commands.h"
#include "sound/interface_sound.h"
#include "sound/music_stream.h"
#include "sound/sound_system.h"
#include "ui/dialogs.h"

namespace {

enum { KeyTab = 9, KeyEnter = 13, KeyEsc = 27, KeySpace = 32, KeyF1 = KEY_NAV_SHIFT_F1, KeyF2, KeyF3 };

// Queues a four-byte game packet instead of acting here, so the key handler itself does not change
// the pause or pit state.
void Request(uint8_t kind, uint8_t value = 0) {
  const uint8_t packet[4] = {kind, value, 0, 0};
  QueueGamePacket(packet, 4);
}

// Looks through the bindings of all control functions, so what counts as a driving key follows the
// player's assignments.
int IsDrivingKey(int code) {
  for (int i = 0; i < KEY_FUNCTION_COUNT; ++i)
    if (ControlBindings[i].Key == code) return 1;
  return 0;
}

// The keys of every session; 1 when the key was one of them.
int CommonKey(GameSession* s, int code) {
  // Returning 0 hands the key on: A or L without Shift may still be a driving key or reach the
  // race's own keys.
  switch (code) {
    case KeyTab: ChooseViewedCar(s, ShiftHeld); return 1;
    case 'A':
      if (!ShiftHeld) return 0;
      // The overlays share one mode, so opening this one closes the other. RunEngineSoundEditor
      // picks the mode up in the frame.
      OverlayMode = OverlayMode == 2 ? 0 : 2;
      return 1;
    case 'L':
      if (!ShiftHeld) return 0;
      if (!DedicatedMode) OverlayMode = OverlayMode == 1 ? 0 : 1;
      return 1;
    case 'N':
      if (ShiftHeld) {
        ToggleSound();
      } else if (OverlayMode) {
        OverlayMode = 0;
      } else {
        // Cycles 0, 1, 2, or just 0 and 1 on a dedicated host.
        Config::ShowNames = (Config::ShowNames + 1) % (DedicatedMode ? 2 : 3);
        char text[40];
        snprintf(text, sizeof text, "Show names %d", Config::ShowNames);
        ShowKeyNotice(s, text);
      }
      return 1;
    case 'P':
      if (ShiftHeld) return 0;
      if (OnlineMode == ONLINE_NONE) Request(17, 4);
      return 1;
    // Adding 4 modulo 5 is one step back: from view 2 it gives 6 % 5 = 1, and from 0 it gives 4.
    case 'V': SetViewMode((ViewMode + (ShiftHeld ? 4 : 1)) % 5); return 1;
    case KeyF1: SetInCarView(); return 1;
    case KeyF2:
    case KeyF3:
      if (OnlineMode == ONLINE_NONE) Request(17, code == KeyF2 ? 5 : 6);
      return 1;
    case '1':
      if (OnlineMode == ONLINE_NONE && LessonState == 0) SaveReplayNow();
      return 1;
    default: return 0;
  }
}

int IsReplaySession(const GameSession* s) { return s->IntroReplay; }

void ReplayKey(GameSession* s, int code) {
  if (code == KeyEsc || (code == KeySpace && s->IntroReplay)) {
    if (CurrentRace) CurrentRace->SessionState = 0;
    // Clearing Running does not end the session here; GameFrame sees it and does the ending.
    s->Running = 0;
  } else if (code == 'T') {
    OpenCommandEntry(s->Parent, nullptr);
    s->PromptOverGame = 1;
  } else if (code == 'O' || code == 191 || code == 111) {
    OpenCommandEntry(s->Parent, "/");
  }
}

// A case that returns has dealt with the key. One that breaks, such as a letter pressed without
// the Shift it needs, falls through to the sound at the end.
void RaceKey(GameSession* s, int code) {
  Car* local = s->LocalCar;
  switch (code) {
    case '0': case '7': case '8': case '9':
    case 96: case 103: case 104: case 105: {
      if (!local || !local->HasLightsAndHorn()) return;
      const int digit = code >= 96 ? code - 96 : code - '0';
      // The digits 0, 7, 8 and 9 become 1, 2, 3 and 4. The value waits in the pending controls
      // until ReadLocalControls hands them over and clears them, so it goes in once.
      s->PendingControls.Values[CarInputs::Headlights] = (uint16_t)(digit == 0 ? 1 : digit - 5);
      return;
    }
    case KeyEsc:
      if (LessonState) GameSession::Leave(s);
      return;
    case 'C':
      if (!ShiftHeld) break;
      ShowKeyNotice(s, "Reinitialised Controllers");
      ControllerRestartRequest = 1;
      return;
    case 'H': {
      if (!ShiftHeld) break;
      s->Input.HornType = (s->Input.HornType + 1) % 5;
      char text[32];
      snprintf(text, sizeof text, "Horn type %d", s->Input.HornType);
      ShowKeyNotice(s, text);
      return;
    }
    case 'K':
      if (!ShiftHeld) break;
      StopMusic(1);
      return;
    case 'S':
      if (!ShiftHeld) break;
      if (s->ReplayPlayback) ShowKeyNotice(s, "Can't change settings during a replay");
      else RequestPits();
      return;
    case 'T':
      if (LessonState || s->ReplayPlayback) break;
      OpenCommandEntry(s->Parent, nullptr);
      // While this is set, GameFrame still counts the car as drivable under the open entry;
      // otherwise the drive time would be reset.
      s->PromptOverGame = 1;
      return;
    case 'X':
      if (!ShiftHeld) break;
      if (LessonState) {
        GameSession::Leave(s);
        return;
      }
      // Sends the same request as the P key when paused, ahead of the request to end the race.
      if (GamePaused) Request(17, 4);
      RequestEndRace();
      return;
    case 'O': case 191: case 111:
      if (ShiftHeld && code == 'O') return;  // the options come with their screen
      if (LessonState) break;
      OpenCommandEntry(s->Parent, "/");
      return;
    case 188: case 190: {
      float f = Config::FFStrength + (code == 190 ? 5.0f : -5.0f);
      // Held between 0 and 200: a step of 5 up from 198 gives 203 and is cut to 200.
      f = f < 0.0f ? 0.0f : f > 200.0f ? 200.0f : f;
      Config::FFStrength = f;
      char text[32];
      snprintf(text, sizeof text, "force %.0f%%", f);
      ShowKeyNotice(s, text);
      return;
    }
    default: break;
  }
  PlayInterfaceSound(3);
}

}  // namespace

void ShowKeyNotice(GameSession* s, const char* text) {
  // A second notice goes beneath one still showing. With both lines in use the second is
  // overwritten and the first stays.
  char* into = s->NoticeTime > 0 && s->Notice1[0] ? s->Notice2 : s->Notice1;
  snprintf(into, sizeof s->Notice1, "%s", text);
  // One time serves both lines, so a new notice also keeps the older one up longer.
  s->NoticeTime = 4000;
}

// With a local car the replay recording is stopped before the request is queued; without one, or
// without a session, a different request goes out.
void RequestPits() {
  GameSession* s = TheSession;
  if (s && s->LocalCar) StopReplayRecording();
  if (s && s->LocalCar) Request(17, 7);
  else Request(18);
}

// The order decides who gets a key: the in-car panel first, then the common keys, then either the
// replay keys or the race keys.
void GameKeyHandler(GameSession* session, int kind, void* event) {
  if (!session || kind != INPUT_KEY || !event) return;
  int code = *(int*)event;
  if (code >= 'a' && code <= 'z') code -= 32;
  if (InCarPanelKey(session, code)) return;
  if (CommonKey(session, code)) return;
  if (IsReplaySession(session)) {
    ReplayKey(session, code);
    return;
  }
  // Driving keys are left in silence to the controls. Shift lifts this, so Shift+S still works
  // when S is bound to driving.
  if (!ShiftHeld && IsDrivingKey(code)) return;
  RaceKey(session, code);
}
