/*
 * Runs a camera that the user moves over the loaded world, as a child screen of the session's
 * parent. OpenFreeView places the view at the viewed car and Create sets up the screen. Update
 * then moves the camera each frame, applies requests of the remote link and builds the panels.
 * FreeViewMode is 0 or 1 while the screen is open and 2 otherwise, and each open mode has its own
 * saved height and pitch. Once the screen is no longer alive, Update calls Finish, which restores
 * the shared state and frees it.
 */
#include "world/free_view.h"

#include <cmath>
#include <cstring>
#include <new>

#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/camera_filters.h"
#include "graphics/free_camera.h"
#include "graphics/view.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/game_keys.h"
#include "race/game_session.h"
#include "remote/tessel_link.h"
#include "sound/interface_sound.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "ui/ui_elements.h"
#include "world/layout_files.h"
#include "world/world.h"

int FreeViewOptions = 0;
int FreeViewMode = 2;
// First index: 1 for mode 1, else 0. Second index: 1 while following a car.
float FreeViewSpeeds[2][2] = {{40.0f, 5.0f}, {120.0f, 15.0f}};
float FreeViewHeight = 2.6f;
FreeView* TheFreeView = nullptr;

namespace {

enum { KeyTab = 9, KeyEsc = 27, KeySpace = 32 };
const float HalfTurn = 3.14159265f;
const float HeightLimit[2] = {2.6f, 40.0f}, LowestHeight = 0.4f, RollRate = HalfTurn / 2;

// The && makes this exactly 0 or 1, which Update needs to index FreeViewSpeeds.
int Following() { return (FreeViewOptions & FreeFollowCar) && GetViewedCar(); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Height above the ground: the ground found near the camera, the camera put
// the height above it.
void KeepOnTrack() {
  if (!CurrentView) return;
  View& v = *CurrentView;
  // The hit is cleared again before the second, longer ray, so nothing of the failed search
  // remains in it. When both miss, the camera keeps its position.
  HitBlock hit{};
  const FixedVec start{v.Position.x, v.Position.y, WrapSub(v.Position.z, 4 * 65536)};
  if (TraceTrackRay(start, FixedVec{0, 0, -6 * 65536}, hit) ||
      (hit = HitBlock{}, TraceTrackRay(start, FixedVec{0, 0, -10 * 65536}, hit)))
    v.Position.z = WrapAdd(hit.HitPosition.z, (int32_t)std::lround(FreeViewHeight * 65536.0f));
}

void RollByKeys(FreeView* f, float step) {
  const int left = ArrowHeld[1], right = ArrowHeld[0];
  if (left && right) {
    // Both arrows together bring the roll back to level. The last step lands on zero instead of
    // swinging past it.
    const float d = RollRate * step;
    f->Roll = std::fabs(f->Roll) <= d ? 0.0f : f->Roll - std::copysign(d, f->Roll);
  } else if (left) {
    f->Roll = Clamp(f->Roll + RollRate * step, -HalfTurn / 2, HalfTurn / 2);
  } else if (right) {
    f->Roll = Clamp(f->Roll - RollRate * step, -HalfTurn / 2, HalfTurn / 2);
  }
  // About 10430 units make a radian and 65536 a full turn. The mask wraps negative angles: a roll
  // of -1 gives -10430, stored as 55106.
  if (CurrentView) CurrentView->Roll = (int32_t)(f->Roll * 10430.0f) & 0xFFFF;
}

void ChangeHeight(float factor) {
  const float before = FreeViewHeight;
  FreeViewHeight = Clamp(FreeViewHeight * factor, LowestHeight, HeightLimit[FreeViewMode == 1]);
  // The camera moves by the change left after clamping. In mode 1, doubling 30 m stops at 40 m and
  // lifts the camera by 10 m.
  if (CurrentView) CurrentView->Position.z = WrapAdd(CurrentView->Position.z, (int32_t)std::lround((FreeViewHeight - before) * 65536.0f));
}

// Keys 4 to 7 turn the field of view through the sine of its half.
void FieldOfViewKeys(float dt) {
  // The field of view is in degrees, so dividing by 360 gives half of it in radians. From 90
  // degrees the sine is 0.707; key 7 held for half a second makes it 0.807, which is about 107.6
  // degrees.
  float s = std::sin(Config::EditorFOV * HalfTurn / 360.0f);
  const int k4 = KeyDown[(int)'4'], k5 = KeyDown[(int)'5'], k6 = KeyDown[(int)'6'], k7 = KeyDown[(int)'7'];
  // Change of the sine per second: 7 is fast, 6 slow, and both together lie between. Keys 4 and 5
  // do the same downwards.
  const float up = k6 && k7 ? 0.1f : k7 ? 0.2f : k6 ? 0.05f : 0.0f;
  const float down = k4 && k5 ? 0.1f : k4 ? 0.2f : k5 ? 0.05f : 0.0f;
  if (!up && !down) return;
  // The cap also keeps the value within the domain of asin.
  if (up) s = std::fmin(s + up * dt, 0.95f);
  if (down) s = std::fmax(s - down * dt, 0.05f);
  Config::EditorFOV = Clamp(2.0f * std::asin(s) * 180.0f / HalfTurn, 12.0f, 120.0f);
  EditorFovFactor = 2.0f * std::tan(HalfTurn / 360.0f * Config::EditorFOV);
}

void SwitchMode(FreeView* f) {
  if (!CurrentView) return;
  const int old = FreeViewMode == 1;
  // Height and pitch are stored under the mode being left before those of the other mode are
  // loaded.
  f->SavedHeight[old] = FreeViewHeight;
  f->SavedPitch[old] = CurrentView->Pitch;
  FreeViewMode = !old;
  const float before = FreeViewHeight;
  FreeViewHeight = f->SavedHeight[FreeViewMode];
  CurrentView->Pitch = f->SavedPitch[FreeViewMode];
  // The camera shifts by the height difference: from 2.6 m to a saved 30 m it rises 27.4 m.
  CurrentView->Position.z = WrapAdd(CurrentView->Position.z, (int32_t)std::lround((FreeViewHeight - before) * 65536.0f));
  // The direction has to be derived again, as only the pitch angle was changed.
  SetViewDirectionFromAngles();
}

void CloseOnYes(Screen* screen, intptr_t, intptr_t) { Screen::Close(screen); }

// The camera the remote-control link asked for: heading, pitch and roll,
// the field of view within its bounds, the view mode from the flags, and
// the requested position with its height above the ground kept.
void ApplyCameraRequest(FreeView* f) {
  if (!Link.CameraRequest || !CurrentView) return;
  // Cleared so that a request is applied once. Without a current view it stays pending.
  Link.CameraRequest = 0;
  const uint8_t* p = Link.Camera;
  // Values are put together from bytes, low byte first, so they need no alignment: 0x34, 0x12
  // gives 0x1234.
  auto u16 = [p](int at) { return (uint16_t)(p[at] | p[at + 1] << 8); };
  auto i32 = [p](int at) { return (int32_t)((uint32_t)p[at] | (uint32_t)p[at + 1] << 8 | (uint32_t)p[at + 2] << 16 | (uint32_t)p[at + 3] << 24); };
  float fov;
  std::memcpy(&fov, p + 24, 4);
  View& v = *CurrentView;
  const int high = (u16(30) & 16) != 0;
  // The mode is switched first, because SwitchMode loads its own pitch and height and moves the
  // camera. The requested values must overwrite those.
  if (high != (FreeViewMode == 1)) SwitchMode(f);
  v.Heading = u16(16);
  v.Pitch = (int16_t)u16(18);
  // The roll is a signed 16-bit part of a turn: 16384 becomes a quarter turn, the largest roll
  // allowed.
  f->Roll = Clamp((float)(int16_t)u16(20) * 2 * HalfTurn / 65536.0f, -HalfTurn / 2, HalfTurn / 2);
  v.Roll = (int32_t)(f->Roll * 10430.0f) & 0xFFFF;
  // A NaN or infinite value leaves the field of view as it was.
  if (std::isfinite(fov)) Config::EditorFOV = Clamp(fov, 12.0f, 120.0f);
  v.Position = FixedVec{i32(4), i32(8), i32(12)};
  SetViewDirectionFromAngles();
  // The height above the ground: searched from 2 m above, lower in 4 m steps.
  for (int32_t z = WrapAdd(v.Position.z, 2 * 65536); z > -16 * 65536; z = WrapSub(z, 4 * 65536)) {
    // Rays are 6 m long and start 4 m apart, so neighbours overlap by 2 m and leave no gap. If
    // none hits, FreeViewHeight stays.
    HitBlock hit{};
    if (TraceTrackRay(FixedVec{v.Position.x, v.Position.y, z}, FixedVec{0, 0, -6 * 65536}, hit)) {
      FreeViewHeight = Clamp((float)((v.Position.z - hit.HitPosition.z) / 65536.0), LowestHeight, HeightLimit[FreeViewMode == 1]);
      break;
    }
  }
  f->Moved = 1;
}

void Finish(FreeView* f) {
  // The view outlives this screen, so the roll is taken out of it.
  if (CurrentView) CurrentView->Roll = 0;
  if (FreeViewMode != 2) {
    f->SavedHeight[FreeViewMode == 1] = FreeViewHeight;
    if (CurrentView) f->SavedPitch[FreeViewMode == 1] = CurrentView->Pitch;
  }
  FreeViewMode = 2;
  RaceInterfaceShown = f->SavedInterface;
  if (GameSession* s = TheSession) s->FreeViewActive = 0;
  // Cleared before the delete, as StepCamera and Leave use this pointer to tell whether a free
  // view is open.
  TheFreeView = nullptr;
  delete f;
}

}  // namespace

FreeView* FreeView::Create(Screen* parent) {
  FreeView* f = new (std::nothrow) FreeView();
  if (!f) return nullptr;
  Screen::Init(&f->Head, parent, Update, HandleEvent, "free view", 1);
  GameSession* s = TheSession;
  // Editing needs a session that is neither an intro replay nor started from an entry; online,
  // only the host may edit.
  f->EditAllowed = s && !s->IntroReplay && !s->FromEntry && (OnlineMode == ONLINE_NONE || IsHost);
  f->SelectedType = f->SelectedObject = -1;
  f->PlacementWidth = 6.0f;
  f->SavedHeight[0] = 2.6f, f->SavedHeight[1] = 30.0f;
  f->SavedPitch[0] = 2185, f->SavedPitch[1] = 15474;
  // Must be saved before the next line may hide the race interface, as Finish puts this value
  // back.
  f->SavedInterface = RaceInterfaceShown;
  if (!(FreeViewOptions & FreeHidePanels)) RaceInterfaceShown = 0;
  FreeViewMode = 0;
  FreeViewHeight = f->SavedHeight[0];
  Config::EditorFOV = Clamp(Config::EditorFOV, 12.0f, 120.0f);
  if (CurrentView) {
    CurrentView->Pitch = f->SavedPitch[0];
    SetViewDirectionFromAngles();
  }
  // Without a car to follow the camera flies free.
  if (!GetViewedCar()) FreeViewOptions &= ~FreeFollowCar;
  ResetCameraFilters();
  TheFreeView = f;
  SetCurrentScreen(&f->Head);
  return f;
}

void OpenFreeView(GameSession* session) {
  // Refused while a free view is open or the parent already has a child screen.
  if (!session || !session->Parent || TheFreeView || session->Parent->Child) return;
  // The heading is set before Create, which derives the view direction from the angles.
  if (CurrentView) {
    if (Car* car = session->ViewedCar) {
      // From above the viewed car, looking its way.
      // Forward is the body's y axis; the view's heading names the way
      // back towards the eye, half a turn from where it looks.
      const float fx = car->Orientation.m[1], fy = car->Orientation.m[4];
      CurrentView->Position = car->Position;
      // A car facing +x has fx 1 and fy 0: atan2 gives a quarter turn back, -16384, and the half
      // turn makes it 16384.
      CurrentView->Heading = ((int32_t)std::lround(std::atan2(-fx, fy) * 10430.378f) + 32768) & 0xFFFF;
    }
  }
  FreeView* f = FreeView::Create(session->Parent);
  if (!f) return;
  Screen::SetChild(session->Parent, &f->Head);
  session->FreeViewActive = 1;
  // Comes after Create, which sets the height used here.
  KeepOnTrack();
}

// Each call stands for 0.01 s: a hundred calls with a height key held double or halve the height,
// within its limits. Ctrl gives the arrows to height and roll, and Update does not move the camera
// meanwhile.
void FreeView::StepCamera() {
  if (!TheFreeView || !CurrentView) return;
  if (CtrlHeld) {
    if (ArrowHeld[3]) ChangeHeight(std::pow(2.0f, 0.01f));
    if (ArrowHeld[2]) ChangeHeight(std::pow(0.5f, 0.01f));
    RollByKeys(TheFreeView, 0.01f);
  }
  KeepOnTrack();
}

Screen* FreeView::Update(Screen* screen) {
  FreeView* f = (FreeView*)screen;
  GameSession* s = TheSession;
  // The view closes itself when the session ends, but waits while a child screen is open.
  if (screen->Alive && (!s || !s->Running) && !screen->Child) Screen::Close(screen);
  if (!screen->Alive) {
    // Finish deletes the screen, so neither f nor screen may be used afterwards.
    Finish(f);
    return nullptr;
  }
  const float dt = (float)FrameStep * 0.001f;
  // While following a car, the free camera moves only when the game is paused.
  if (!Following() || GamePaused) {
    if (!CtrlHeld) {
      // Converted to 65536 units a metre: 40 becomes 2621440.
      int32_t speed = (int32_t)std::lround(FreeViewSpeeds[FreeViewMode == 1][Following()] * 65536.0f);
      const FixedVec before = CurrentView ? CurrentView->Position : FixedVec{};
      MoveFreeCamera(&speed);
      if (CurrentView && std::memcmp(&before, &CurrentView->Position, sizeof before)) f->Moved = 1;
    }
  }
  // Applied after the user's own movement, so a request decides this frame's position.
  ApplyCameraRequest(f);
  // Stands before the child check so that sending goes on under an open dialog or command entry.
  if (PendingLayoutObjects > 0) SendLayoutPacket();
  if (screen->Child) {
    Screen::RunChild(screen);
    return screen;
  }
  FieldOfViewKeys(dt);
  // Until the layout is sent, its status takes the place of editing and panels.
  if (PendingLayoutObjects > 0) {
    FreeViewLayoutSendStatus();
    return screen;
  }
  if (f->EditAllowed && (FreeViewOptions & FreePlaceObjects) && !IsReplayPlayback()) EditKeys(f, dt);
  if (!(FreeViewOptions & FreeHidePanels)) BuildFreeViewPanels(f);
  return screen;
}

void FreeView::Leave() {
  FreeView* f = TheFreeView;
  if (!f) return;
  if (f->EditAllowed) {
    // Leaving is refused until the pending layout objects have gone out.
    if (PendingLayoutObjects > 0) {
      AddInfoMessage("Can't exit while loading");
      return;
    }
    if (LayoutStatus == 2 || LayoutStatus == 3) {
      // The screen stays open here; CloseOnYes closes it if the user agrees.
      Screen::SetChild(&f->Head, AskQuestion(&f->Head, CloseOnYes, LayoutStatus == 2 ? "Not set as default" : "Changes are not saved",
                                             "Exit anyway?", 0, 0, 0));
      return;
    }
  }
  Screen::Close(&f->Head);
}

void FreeView::HandleEvent(Screen* screen, int kind, void* event) {
  FreeView* f = (FreeView*)screen;
  if (kind == INPUT_MOUSE) {
    // Interface elements get the mouse first, and only events they do not use turn the camera.
    if (!event || HandleElementMouse(screen, (MouseEvent*)event)) return;
    TurnCameraByMouse((const MouseEvent*)event);
    f->Moved = 1;
    return;
  }
  if (kind != INPUT_KEY || !event) return;
  int code = *(int*)event;
  // Letters are folded to upper case, so the cases below need only capitals.
  if (code >= 'a' && code <= 'z') code -= 32;
  switch (code) {
    case KeyTab: case 'V': SwitchMode(f); return;
    case KeyEsc: case 'X': Leave(); return;
    case KeySpace:
      if (ShiftHeld) {
        f->Category = (f->Category + 1) % 5;
        // Category 4 starts with type 0 selected, the others with nothing selected.
        f->SelectedType = f->Category == 4 ? 0 : -1;
        f->SelectedObject = -1;
      } else {
        FreeViewOptions ^= FreeHidePanels;
        // With the panels hidden the race interface returns to its state before opening; with them
        // shown it is off.
        RaceInterfaceShown = (FreeViewOptions & FreeHidePanels) ? f->SavedInterface : 0;
      }
      return;
    case 'C': f->SelectedType = f->SelectedObject = -1; return;
    case 'H': case 'N': case 'P': case 'R': case KEY_NAV_SHIFT_F2: case KEY_NAV_SHIFT_F3:
      // The original event is passed on, not the folded code.
      if (TheSession) GameKeyHandler(TheSession, kind, event);
      return;
    case 'T': OpenCommandEntry(screen, nullptr); return;
    case 191: case 111: OpenCommandEntry(screen, "/"); return;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case 'A': case 'E': case 'M': case 'O':
    case 'S': case 'W': case 'Z': case 188: case 190: case 46:
    case KEY_NAV_UP: case KEY_NAV_DOWN: case KEY_NAV_LEFT: case KEY_NAV_RIGHT: case KEY_NAV_DELETE:
      // Returning here keeps these keys from playing the sound of the default case.
      return;  // read as held keys
    default: PlayInterfaceSound(3); return;
  }
}
