/*
 * Builds the session object that TheSession points to, tears it down again, and answers the rest
 * of the program's questions about it. Creation zeroes the object, publishes it, loads a car for
 * each slot that takes part and only then starts the race, because the start and the join work on
 * existing cars. Ending runs in roughly the reverse order: replay and driver knowledge are saved
 * while the race still exists, then cars, backdrops and the object go. The small functions at the
 * end set a flag or clear Running and do nothing without a session.
 */
#include "race/game_session.h"

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "graphics/backdrop_stack.h"
#include "graphics/particles.h"
#include "graphics/shared_textures.h"
#include "graphics/skid_marks.h"
#include "input/force_feedback.h"
#include "input/head_tracker.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "platform/files.h"
#include "platform/window.h"
#include "race/ai_driver.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "race/rubber.h"
#include "race/session_commands.h"
#include "race/single_replay.h"
#include "race/votes.h"
#include "race/car_settings_packets.h"
#include "screens/dashboard.h"
#include "remote/telemetry_outputs.h"
#include "sound/car_sound_scene.h"
#include "ui/message_lines.h"
#include "world/env_texture.h"
#include "world/world.h"
#include "remote/tessel.h"

GameSession* TheSession = nullptr;
int ViewMode = 2;
int GamePaused = 0;
int FrameTimeRing[16] = {};
NearCar NearCars[4] = {};
int NearCarCount = 0;
float CarLodFactor = 1.0f;
int CarsDrawnLastFrame = 0;
int OverlayMode = 0;
int AddingCarToRace = 0;
int LessonState = 0;
int OnlineSession = 0;
int RaceInterfaceShown = 1;

static const char InGamePicture[] = "game";

// Entering a running race: the cars take what their slots were told of them.
static void TakeOverRunningRace(Race& race) {
  if (CurrentWorld) CurrentWorld->LightState = 4;  // green
  const int checkpoints = CurrentWorld ? CurrentWorld->GetCheckpointCount() : 0;
  for (int i = 0; i < race.SlotCount; ++i) {
    Car* car = CarInSlot(race, i);
    if (!car) continue;
    RacePlayer& slot = race.Slots[i];
    car->LapState = car->ProgressState = 0;
    car->StepCount = (int32_t)race.StepCounter;
    car->TimingState = checkpoints + 1;
    // A zero first byte means the slot holds no condition record, just as a zero second byte below
    // marks an unused impact entry.
    if (slot.Condition[0]) car->ApplyConditionRecord(slot.Condition);
    for (const uint8_t* stored : slot.Impacts) {
      if (!stored[1]) continue;
      CarImpact impact{};
      std::memcpy(&impact, stored, sizeof impact);
      car->AddImpact(impact);
    }
    // Must precede the lap copy below, which reads the laps this call works out.
    car->SetCompletedSteps(slot.Progress);
    if (slot.Finished) car->MarkFinished();
    car->LapsDone = car->LapsShown;  // the laps the progress record gives, counted and shown
  }
}

GameSession* CreateGameSession(Screen* parent, int origin, int joinTime) {
  GameSession* session = new (std::nothrow) GameSession;
  if (!session) return nullptr;
  // Every field starts at zero or null; only those needing another value are set below.
  std::memset(static_cast<void*>(session), 0, sizeof *session);
  SetCurrentPhysicsList(&session->Physics);
  session->Physics.Report = 1;
  session->CameraIndex = -1;
  session->CameraFov = 1.0f;
  session->OrbitZoom = 1.0f;
  ResetLocalControls(&session->Input);
  session->Parent = parent;
  // The screen's Name also selects its background picture. Only the pointer is saved, so the
  // string must outlive the session.
  session->SavedBackground = parent ? parent->Name : nullptr;
  if (parent) parent->Name = InGamePicture;
  {
    const int state = GameState;
    // The picture is set with GameState at 1. The caller's value is put back because the clock,
    // StartRace and guest choices below depend on it.
    GameState = 1;
    SetBackgroundPicture(InGamePicture);
    GameState = state;
  }
  if (NameLogoMaterial) {
    ReleasePicture(&NameLogoMaterial);
    // Remembered so that the end of the session reloads the logo only if it was released here.
    session->LogoReleased = 1;
  }
  session->Running = 1;
  std::memset(FrameTimeRing, 0, sizeof FrameTimeRing);
  TheSession = session;
  // A rebuild of the world's meshes still under way (it applies the light
  // scheme) ends here: the session's frames do not step the loader.
  for (int i = 0; i < 100000 && CurrentWorld && CurrentWorld->LoadState == World::WL_REBUILDING; ++i)
    CurrentWorld->LoadStep();
  FreeEnvTexture();
  InsertBackdropMode(2);
  ViewMode = 2;
  SoundViewMode = [] { return ViewMode; };
  SoundFreeViewActive = IsFreeViewActive;
  if (DedicatedMode) Config::ShowNames = 1;
  if (origin == 1) session->IntroReplay = 1;
  if (origin == 2) session->FromEntry = 1;
  OnlineSession = OnlineMode != ONLINE_NONE || (origin == 2 && GameState == 3);
  Race* race = CurrentRace;
  int created = 0;
  if (race) {
    race->CarsLoaded = 1;
    race->FinishAnnounced = 0;
  }
  OverlayMode = 0;
  AddingCarToRace = 1;
  for (int i = 0; race && i < race->SlotCount; ++i) {
    if (race->Slots[i].Info.Flags & 0x100) continue;  // a spectator without a car
    // Adds 1 for a car that loaded and 0 for one that did not, so the clock allowance below counts
    // real cars only.
    created += CreatePlayerCar(session, i);
    if (race->Slots[i].Info.Kind == PlayerInfo::LocalHuman && Config::ControlType == 0) CentreMouseCursor();
  }
  AddingCarToRace = 0;
  int joinOffset = 0;
  if (joinTime && race) {
    // Joining a replay sets the clock so that it agrees with the step already reached, at 10 per
    // step plus 250 per loaded car: GameTime 100000, 4 cars and step 500 give 100000 + 1000 - 5000
    // = 96000. In a live race the difference is read as signed, so a start still ahead leaves
    // joinOffset at 0.
    if (GameState == 3) NetClockStart = GameTime + 250u * (uint32_t)created - 10u * race->StepCounter;
    else if ((int32_t)(NetTime - RaceStartNetTime) > 0) joinOffset = (int)(NetTime - RaceStartNetTime);
  } else {
    NetClockStart += 250u * (uint32_t)created;
  }
  StartRace(session, GameState == 3, joinTime, joinOffset);
  // StartRace puts the cars at rest on their start places, so the running race's state has to be
  // laid over them afterwards.
  if (joinTime && race) TakeOverRunningRace(*race);
  if (race) race->OrderCount = 0;
  if (OnlineMode == ONLINE_GUEST && GameState != 3) {
    const uint8_t ask[4] = {41, 0, 0, 0};
    SendPacketToHost(ask, 4);
  }
  SetupDashboard();
  InstallCarSettingsHandlers();
  RaceInterfaceShown = 1;
  ResetFrameSteerForce();
  if (!session->IntroReplay) {
    OpenTelemetryOutputs();
    HeadTrackerSessionCreated();
  }
  // The texture must exist before the loop below hands it to the cars; the previous one was freed
  // earlier.
  CreateEnvTexture();
  for (int i = 0; race && i < race->SlotCount; ++i)
    if (Car* car = CarInSlot(*race, i)) car->SetEnvironmentTextures();
  ScreenshotRequest = 0;
  if (OnlineMode == ONLINE_NONE && Config::ShowNames == 1) Config::ShowNames = 2;
  CarsDrawnLastFrame = 0;
  CarLodFactor = 1.0f;
  return session;
}

// Every car's own path follower starts afresh; the computer drivers that
// optimised their lines save them with their knowledge files and start again.
void SaveAIKnowledge() {
  const Race* race = CurrentRace;
  for (int i = 0; race && i < race->SlotCount; ++i) {
    if (Car* car = CarInSlot(*race, i))
      if (car->Follower) car->Follower->Reset();
    AIDriver* driver = race->Slots[i].Driver;
    if (!driver || driver->Drive) continue;
    if (driver->Replan[0]) driver->SaveKnowledge();
    // Cleared after saving, so a second call does not save the same line again unless the driver
    // has set it anew.
    driver->Replan[0] = 0;
    driver->Reset();
  }
}

// The session must not be null and is freed on return, so the caller's pointer is dead afterwards.
void EndGameSession(GameSession* session) {
  // The band the cars laid is kept for the next session on this configuration.
  if (RubberWasLaid() && CurrentWorld && CurrentWorld->InfoPath) CurrentWorld->SavePathInfo();
  // Comes after the test above, which still needs to know whether rubber was laid.
  ClearRubberLaid();
  CarSoundScene::Reset();
  CarsDrawnLastFrame = 0;
  CarLodFactor = 1.0f;
  RaceInterfaceShown = 1;
  TimeSpeedFactor = 1.0f;
  // The recording is finished before its temporary file is deleted, as Windows normally refuses to
  // delete a file still open. The path fits its buffer: 9 characters of folder, at most 63 of
  // name, 4 of extension and the terminator make 77 of 96.
  FinishReplayRecording(session);
  if (OnlineMode == ONLINE_NONE && session->TempReplayName[0]) {
    char path[96];
    snprintf(path, sizeof path, "data\\spr\\%s.spr", session->TempReplayName);
    DeleteFileA(path);
  }
  FreeEnvTexture();
  CreateFlatEnvTexture();
  GamePaused = 0;
  // Knowledge is saved while the race's slots still exist.
  SaveAIKnowledge();
  // A session from the intro or the entry screen takes its race record with it. Other races stay
  // for the screen that built them and lose only their cars below.
  if ((session->IntroReplay || session->FromEntry) && CurrentRace) {
    delete CurrentRace;
    CurrentRace = nullptr;
  }
  GameState = 1;
  // ShowCursor keeps a counter, so one hide needs exactly one show; the flag keeps them paired.
  if (session->CursorHidden) {
    ShowCursor(1);
    session->CursorHidden = 0;
  }
  const char* kind = GetSessionKindText();
  char ended[64];
  snprintf(ended, sizeof ended, "The %s has ended", kind);
  Tessel::SendSessionEnd();
  // Cleared before the cars are deleted, so GetViewedCar and the other accessors give neutral
  // values instead of a freed car.
  TheSession = nullptr;
  if (Race* race = CurrentRace) {
    race->DeleteCars();
    for (Connection& c : Connections) c.CarPresent = 0;
  }
  RemoveBackdropMode();
  // The in-car views hold a backdrop entry of their own on top of the session's. The message below
  // tests what is left on top, so it has to wait for these removals.
  if (ViewMode == 3 || ViewMode == 4) RemoveBackdropMode();
  if (session->BackdropPushed) PopBackdropMode();
  if (TopBackdropMode() == 1) AddInfoMessage(ended);
  session->Physics.Clear();
  // Knocked objects go back to their places; their drawable goes too.
  if (World* world = CurrentWorld) {
    world->FreeGrid();
    world->FreeDuplicatorMeshes();
  }
  Movara::Close();
  Dialix::Close();
  if (Config::ControlType == 1) UpdateFFTimeout();
  HeadTrackerSessionEnded();
  if (session->LogoReleased) LoadNameLogo();
  // Restored before the walk below, which takes the picture of the first named screen from the
  // current one up through its parents.
  if (session->Parent) session->Parent->Name = session->SavedBackground;
  for (Screen* s = CurrentScreen; s; s = s->Parent)
    if (s->Name) {
      SetBackgroundPicture(s->Name);
      break;
    }
  // The list is a member of the session, so a current pointer to it would dangle after the delete.
  if (CurrentPhysicsList == &session->Physics) ClearCurrentPhysicsList();
  delete session;
}

// Ends the session or turns it into its own replay. A pause is lifted first through a packet sent
// at once; a session already playing a replay is otherwise left alone.
void GameSession::Leave(GameSession* session) {
  if (GamePaused) {
    const uint8_t unpause[4] = {17, 4, 0, 0};
    QueueGamePacket(unpause, 4);
    SendGameBlock(1);
  }
  if (session->ReplayPlayback) return;
  const Race* race = CurrentRace;
  // Too short a drive is not worth a replay: with a StartDelay of 3 the limit is 100 x 3 + 200 =
  // 500 steps, so leaving at step 500 ends the session and at 501 replays it if a recording runs.
  const uint32_t early = race ? 100u * race->StartDelay + 200u : 200u;
  if (session->StepCount <= early || !RecordingSPR) {
    // Without a replay to turn to, leaving ends the session at once.
    if (race) CurrentRace->SessionState = 0;
    GameState = 1;
    session->Running = 0;
    LessonState = 2;
    return;
  }
  TurnIntoInstantReplay(session);
  LessonState = 3;
}

// Unlike Leave, this never turns to a replay and leaves LessonState as it is.
void StopGameSimulation() {
  if (!TheSession) return;
  if (CurrentRace) CurrentRace->SessionState = 0;
  GameState = 1;
  TheSession->Running = 0;
}

void LeaveGameSession() {
  if (TheSession) GameSession::Leave(TheSession);
}

Car* GetViewedCar() { return TheSession ? TheSession->ViewedCar : nullptr; }
int IsReplayPlayback() { return TheSession ? TheSession->ReplayPlayback : 0; }
// View mode 0 does not count as outside unless the free view is on.
int IsOutsideView() { return TheSession ? (ViewMode == 1 || ViewMode == 2 || TheSession->FreeViewActive) : 0; }
int IsFreeViewActive() { return TheSession ? TheSession->FreeViewActive : 0; }

void SetSessionNotice(const char* text) {
  // Passing the text through %s keeps percent signs in it literal; anything beyond 63 characters
  // is cut.
  if (TheSession) snprintf(TheSession->Notice3, sizeof TheSession->Notice3, "%s", text);
}

void OnPromptOverGame() {
  if (TheSession) TheSession->PromptOverGame = 1;
}

void RequestReplaySave() {
  if (!TheSession) return;
  // From the entry screen, once LessonState is 2, the request ends the session instead of saving.
  if (TheSession->FromEntry && LessonState == 2) StopGameSimulation();
  else TheSession->SaveReplayRequest = 1;
}

void HaltReplay() {
  if (TheSession) TheSession->ReplayHalted = 1;
}

void RequestLapDataName() {
  if (TheSession) TheSession->AskLapDataName = 1;
}

void CloseSessionReplay() {
  if (TheSession) FinishReplayRecording(TheSession);
}

const char* GetSessionKindText() {
  const Race* race = CurrentRace;
  // Tested before the qualifying state, so a race length of 0 reads as practice whatever
  // SessionState holds.
  if (!race || race->RaceLength == 0) return "practice session";
  return race->SessionState == 2 ? "qualifying" : "race";
}

void ShowReplaySpeed() {
  if (!TheSession) return;
  // A factor close to normal speed snaps to exactly 1.
  if (TimeSpeedFactor > 0.9f && TimeSpeedFactor < 1.1f) TimeSpeedFactor = 1.0f;
  snprintf(TheSession->Notice1, sizeof TheSession->Notice1, "Time x %.3f", TimeSpeedFactor);
  TheSession->NoticeTime = 4000;
}

void HalveReplaySpeed() {
  if (!TheSession) return;
  // The limit sits just above 0.125: 0.25 still halves to 0.125, which then stays. The notice
  // appears even at the limit.
  if (TimeSpeedFactor > 0.126f) TimeSpeedFactor *= 0.5f;
  ShowReplaySpeed();
}

void DoubleReplaySpeed() {
  if (!TheSession) return;
  // 16 still doubles to 32, the highest speed reached from 1, and 32 stays.
  if (TimeSpeedFactor < 31.9f) TimeSpeedFactor *= 2.0f;
  ShowReplaySpeed();
}

