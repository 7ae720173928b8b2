// The per-frame routine of a game session: the session end when asked, the
// network and step clocks, the local controls, as many fixed steps as the
// clocks ask for, then the frame's drawing values.
#include <cmath>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/screen.h"
#include "graphics/backdrop_stack.h"
#include "graphics/d3d_device.h"
#include "graphics/sky.h"
#include "graphics/view.h"
#include "frame/display_modes.h"
#include "input/force_feedback.h"
#include "input/head_tracker.h"
#include "frame/main_window.h"
#include "sound/sound_stream.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/lag_watch.h"
#include "net/network_frame.h"
#include "net/online_session.h"
#include "physics/vec3_ops.h"
#include "platform/window.h"
#include "physics/physics_list.h"
#include "race/game_session.h"
#include "race/car_progress.h"
#include "race/engine_sound_editor.h"
#include "race/game_step.h"
#include "race/in_car_displays.h"
#include "remote/telemetry_outputs.h"
#include "screens/custom_views.h"
#include "race/sound_listener.h"
#include "world/world.h"
#include "race/race.h"
#include "race/race_interface.h"
#include "race/race_mirror.h"
#include "race/remote_session_link.h"
#include "race/session_camera.h"
#include "race/votes.h"

namespace {

// The nearest other cars to the viewed one, at most four, closest first.
void ListNearCars(const GameSession& session, const Race& race) {
  NearCarCount = 0;
  const Car* viewed = session.ViewedCar;
  if (!viewed || DedicatedMode) return;
  for (int i = 0; i < race.SlotCount; ++i) {
    Car* car = CarInSlot(race, i);
    if (!car || car == viewed) continue;
    const float dx = FixedToFloatValue(car->Position.x - viewed->Position.x);
    const float dy = FixedToFloatValue(car->Position.y - viewed->Position.y);
    const float dz = FixedToFloatValue(car->Position.z - viewed->Position.z);
    const float d = dx * dx + dy * dy + dz * dz;
    int at = NearCarCount < 4 ? NearCarCount++ : 4;
    while (at > 0 && NearCars[at - 1].DistanceSq > d) {
      if (at < 4) NearCars[at] = NearCars[at - 1];
      --at;
    }
    if (at < 4) NearCars[at] = NearCar{car, d};
  }
}

// Steps 0 while more follow, else 2 for the frame's only step, 1 for the last of several.
int FramePosition(int more, int ran) { return more ? 0 : ran ? 1 : 2; }

void RunOnlineSteps(GameSession* session) {
  Race* race = CurrentRace;
  if (GameState == 2 && session->LocalCar) session->LocalCar->Inputs = session->Controls;
  while ((int32_t)(NetStepClock - (NetTime - (uint32_t)NetDelay)) < 0 && AllConnsStarted()) {
    ProcessIncoming();
    ProcessVotes(session);
    SendLagReport();
  }
  const uint32_t target = (int32_t)(NetTime - RaceStartNetTime) > 0 ? NetTime - RaceStartNetTime : 0;
  int ran = 0;
  while (CurrentRace && GameState == 2 && !ExitRequest && (int32_t)(race->StepCounter - target) < 0) {
    // A dedicated host only keeps the count; its cars coast on their states.
    if (DedicatedMode) {
      if (CurrentWorld) CurrentWorld->Step();
      CountStep(session);
    }
    ListNearCars(*session, *race);
    for (int i = 0; i < race->SlotCount; ++i) {
      RacePlayer& slot = race->Slots[i];
      Car* car = CarInSlot(*race, i);
      if (slot.PendingFlag && (int32_t)(slot.PendingStep - (int32_t)race->StepCounter) <= 0 && car && car->RemoteCar) {
        car->ApplyStateRecord(slot.CarState, slot.PendingStep, car == session->ViewedCar);
        slot.PendingFlag = 0;
      }
      if (DedicatedMode && car) {
        car->CoastRemote();
        UpdateCarProgress(*car, 0.01f);
        ++car->StepCount;
      }
    }
    if (DedicatedMode) continue;
    const int more = (int32_t)(race->StepCounter + 1 - target) < 0;
    GameStep(session, FramePosition(more, ran));
    ++ran;
    if (!session->Running) break;
  }
}

void RunOfflineSteps(GameSession* session) {
  if ((int32_t)(GameBlock.Time - NetTime) < 0) {
    if (GameState == 2 && session->LocalCar) session->LocalCar->Inputs = session->Controls;
    SendGameBlock(1);
  }
  int ran = 0;
  const uint32_t due = NetTime - (uint32_t)NetDelay;
  while ((int32_t)(NetStepClock - due) < 0 && AllConnsStarted()) {
    ProcessIncoming();
    ProcessVotes(session);
    if (!TheSession || !session->Running) break;
    const int more = (int32_t)(NetStepClock - due) < 0 && AllConnsStarted();
    if (!GamePaused && CurrentRace) {
      if (CurrentRace) ListNearCars(*session, *CurrentRace);
      GameStep(session, FramePosition(more, ran));
    } else {
      StepSessionCamera(session);
    }
    ++ran;
  }
}

void UpdateCarDetail() {
  if ((ViewMode == 3 || ViewMode == 4) && Config::DynamicLod) {
    const float x = std::fmin(1.0f, (float)(CarsDrawnLastFrame - 4) / 92.0f);
    float f = std::fmin(1.0f, 1.0f - x * Config::DynamicLod);
    f = std::fmax(0.1f, f * f);
    CarLodFactor = 0.333f * f + 0.666f * CarLodFactor;
  } else {
    CarLodFactor = 1.0f;
  }
  CarsDrawnLastFrame = 0;
}

}  // namespace

void GameFrame(GameSession* session) {
  LinkRemoteCarsToSession();
  const int online = OnlineMode != ONLINE_NONE && ConnectionCount > 1;
  if (session->BackdropPushed && !DedicatedMode && session->StepCount > (online ? 200u : 50u)) {
    PopBackdropMode();
    session->BackdropPushed = 0;
  }
  const int covered = session->Parent && session->Parent->Child;
  if (ExitRequest && !covered) StopGameSimulation();
  if (ExitState == 1) {
    // The window was closed: offline the race ends at once, online the
    // leave request goes to the others first.
    if (OnlineMode == ONLINE_NONE) RequestEndRace();
    else if (!CheckBusyForAction(nullptr)) RequestLeave();
    ExitState = 2;
  }
  if (!session->ViewedCar) ChooseViewedCar(session, 0);
  if (!session->Running) {
    RunEngineSoundEditor(nullptr, 0);  // the cars go with the session
    EndGameSession(session);
    return;
  }
  if (session->SaveReplayRequest) {
    session->SaveReplayRequest = 0;
    SaveReplayNow();
  }
  session->DriveTime += (float)FrameStep * 0.001f;
  if (session->FreeViewActive && !covered) {
    session->FreeViewActive = 0;
    session->DriveTime = 0.0f;
  }
  const int drivable = session->LocalCar && !GamePaused && !session->ReplayPlayback && (!covered || session->PromptOverGame) &&
                       session->LocalCar->PitState != 1;
  if (!drivable) {
    session->DriveTime = 0.0f;
    if (Config::ControlType == 1) UpdateFFTimeout();
  }
  if (!covered) session->PromptOverGame = 0;
  if (!session->IntroReplay) {
    const int wanted = covered ? 0 : (Config::ShowNames == 1 || LessonState > 1 || OverlayMode == 2);
    if (wanted == (int)session->CursorHidden) {
      ShowCursor(wanted);
      session->CursorHidden = (uint8_t)!wanted;
    }
  }
  for (int i = 15; i > 0; --i) FrameTimeRing[i] = FrameTimeRing[i - 1];
  FrameTimeRing[0] = FrameElapsed;
  // The stream is made for one speed: it stops when the factor leaves the
  // speeds a stream plays (quarter to normal) or differs from its own.
  if (GamePaused || WindowInactive || TimeSpeedFactor < 0.24f || TimeSpeedFactor >= 1.01f ||
      (StreamRateFactor != 0.0f && TimeSpeedFactor != StreamRateFactor))
    StopSoundStream();
  UpdateNetTime();
  if (OnlineSession) NetworkFrameStart(0);
  session->ControlsActive = (uint8_t)(!covered && !ShiftHeld);
  ReadLocalControls(session);
  if (OnlineSession) {
    RunOnlineSteps(session);
    NetworkFrameEnd();
  } else {
    RunOfflineSteps(session);
  }
  SendTelemetry(session);
  // The wheel pushes back once the car is driven (the time-out above lets go).
  if (drivable && Config::ControlType == 1 && session->LocalCar && !GamePaused)
    FrameSteerForce(*session->LocalCar, 1, session->DriveTime);
  if (!TheSession || !session->Running) return;
  const int drawing = TopBackdropMode() != 0 && TopBackdropMode() != 1 && TopBackdropMode() != 4 && !NoRenderFlag &&
                      D3DDevice && D3DDevice->TestCooperativeLevel() == GPU_OK;
  // The ear of the next steps' sound: the camera where the drawing placed
  // it, else the viewed car.
  PlaceSoundListener(session, drawing);
  RunEngineSoundEditor(session, drawing);
  UpdateCarDetail();
  Material* mirror = drawing ? RenderSessionMirror(session) : nullptr;
  if (drawing) DrawSessionDashboard(session);
  MenuPacingFlag = 0;
  if (covered) {
    Screen::RunChild(session->Parent);
    if (TopBackdropMode() == 1) {
      MenuPacingFlag = 1;  // a menu covers the game
      return;
    }
  }
  if (!drawing) return;
  // The camera of the view, its projection factor while the view matrix is
  // built, the sky, then the scene.
  UpdateCamera(session);
  const float fov = FovFactor;
  FovFactor = ViewProjectionFactor(session, fov);
  UpdateViewMatrix();
  FovFactor = fov;
  DrawSky();
  if (DedicatedMode || ExitRequest) return;
  DrawGameScene(session, nullptr);
  DrawRaceInterface(session, mirror);
  if (OnlineSession) DrawLagBars();
}

// The controls layer reads the local controls with the session's facts; the
// keys' one-shot requests go in once.
void ReadLocalControls(GameSession* session) {
  LocalControls& c = session->Input;
  c.LocalCar = session->LocalCar;
  c.ViewedCar = session->ViewedCar;
  c.BackdropPushed = session->BackdropPushed;
  c.ChildScreenOpen = session->Parent && session->Parent->Child;
  c.ControlsActive = session->ControlsActive;
  c.MayDrive = LessonState == 0 || LessonState == 1;
  c.Online = OnlineMode != ONLINE_NONE && !PacketSendingSuspended;
  c.CursorHidden = session->CursorHidden;
  c.ViewMode = ViewMode;
  c.LookYaw = session->LookYaw;
  c.LookYawTarget = session->LookYawTarget;
  c.CustomViewRotate = CustomView.Rotate;
  c.PendingControls = session->PendingControls;
  ReadHeadTracker(&session->TrackerData);
  c.TrackerRunning = session->TrackerData.Running;
  c.TrackerStale = session->TrackerData.Stale;
  c.TrackerYaw = session->TrackerData.Yaw;
  ReadLocalControls(&c);
  session->Controls = c.Controls;
  session->PendingControls.Clear();
}

