// The game session: the one object that exists while a race, a test drive, a
// lesson or a replay is shown. A screen builds the race record, then calls
// CreateGameSession; its frame function calls GameFrame every frame. The
// session ends when Running is cleared: the next GameFrame tears it down.
#pragma once
#include <cstdint>

#include "frame/smooth_value.h"
#include "input/head_tracker.h"
#include "input/local_controls.h"
#include "physics/car.h"
#include "physics/engine.h"
#include "physics/physics_list.h"

struct Screen;
struct Race;

struct GameSession {
  Screen* Parent;
  int Running;
  int LogoReleased;
  const char* SavedBackground;
  CarInputs Controls;
  CarInputs PendingControls;
  int ShiftTimers[2];
  Car* LocalCar;
  Car* ViewedCar;
  void* CameraObject;
  PhysicsList Physics;
  int CameraIndex;
  int IntroReplay;
  int FromEntry;
  float DriveTime;
  float ViewPitch;
  float LookYawTarget, LookYaw, LookYawRate;
  float HeadYaw, HeadPitch, HeadRoll;
  float CameraFov;
  int NoticeTime;
  int HeadLookOn;
  SmoothValue HeadFilters[3];
  char Notice1[64], Notice2[64], Notice3[64];
  char TempReplayName[64];
  uint8_t ReplayPlayback;
  uint8_t SaveReplayRequest;
  uint8_t ReplayHalted;
  uint8_t CursorHidden;
  uint8_t PromptOverGame;
  uint8_t ControlsActive;
  uint8_t FreeViewActive;
  int ReplayRestarting;
  int EyeInsideCar;
  int OwnCarDrawMode;
  uint32_t StepCount;
  int AskLapDataName;
  int TrackCameraState;
  int LookDirection;
  int PrevLookDirection;
  float OrbitZoom, OrbitRoll;
  SmoothValue OrbitFilters[2];
  int EdgeLatches[4];
  int HornLast, HornChanged, FlashLast, FlashChanged;
  int BackdropPushed;
  int Countdown1, Countdown2;
  uint32_t NextSkinCheck;
  EngineSound EngineSoundCopy;
  int WaveSlot, WaveSizeKB, WaveLoops;
  uint16_t TrackerSignature, TrackerStale;
  HeadTrackerFrame TrackerData;
  LocalControls Input;  // the controls layer's record of the local player's controls

  static void Stop(GameSession* session) { session->Running = 0; }
  static void Leave(GameSession* session);
  // The view mode with its backdrop and head look (race/session_camera.cpp).
  static void SetViewMode(GameSession* session, int mode);
  // The viewed car and the camera behind it (race/viewed_car.cpp).
  static void SetViewedCar(GameSession* session, Car* car);
};

extern GameSession* TheSession;

// Session globals.
extern int ViewMode;    // 0..2 outside views, 3 and 4 in the car
extern int GamePaused;
extern int FrameTimeRing[16];
struct NearCar {
  Car* Vehicle;
  float DistanceSq;  // m^2
};
extern NearCar NearCars[4];
extern int NearCarCount;
extern float CarLodFactor;
extern int CarsDrawnLastFrame;
extern int OverlayMode;
extern int AddingCarToRace;
extern int LessonState;
extern int OnlineSession;   // 1 online as host or guest, or in a multiplayer replay
extern int RaceInterfaceShown;

// Origin 0 the race setup screen or a lesson, 1 the intro's replay, 2 the
// entry screen. The caller sets GameState first. Null when it cannot be built.
GameSession* CreateGameSession(Screen* parent, int origin, int joinTime);
void StopGameSimulation();
void LeaveGameSession();
// The session end, run by GameFrame once Running is 0.
void EndGameSession(GameSession* session);

// Accessors: neutral values without a session.
Car* GetViewedCar();
int IsReplayPlayback();
int IsOutsideView();
int IsFreeViewActive();
void SetSessionNotice(const char* text);
void OnPromptOverGame();
void RequestReplaySave();
void HaltReplay();
void RequestLapDataName();
void CloseSessionReplay();
const char* GetSessionKindText();
// The frame loop's: polls the controllers when no session does.
void PollControlsWhenIdle();
void ShowReplaySpeed();
void HalveReplaySpeed();
void DoubleReplaySpeed();
// The replay of the session (race/session_replay.cpp).
void SaveReplayNow();
void FinishReplayRecording(GameSession* session);
void StopReplayRecording();
// Leaving a recorded race: the replay is completed and the session plays it.
void TurnIntoInstantReplay(GameSession* session);
// The '2' key: asks the name to keep the replay under.
void AskReplaySaveName(GameSession* session);
// Saves the computer drivers' learnt lines and starts their followers afresh.
void SaveAIKnowledge();

// Race start (restarts too): controls at rest, every slot's car at its start
// place (grid numbers renumbered unless joining), the local and the viewed
// car, the physics list refilled. replay: a single-player replay plays;
// join: this computer enters a running race joinOffset steps in.
void StartRace(GameSession* session, int replay, int join, int joinOffset);
// Puts a slot's car at its start place (the pits with inPits) at rest.
void PlaceCarOnGrid(GameSession* session, int slotIndex, int inPits, int join);
// The start place of a grid number (kept in the race record); places the
// car's follower there. keepFollower: a join into online qualifying.
void GetGridPosition(GameSession* session, FixedVec* point, float* heading, int gridNumber, Car* car, int keepFollower);
void GetPitPosition(GameSession* session, FixedVec* point, float* heading, int gridNumber, Car* car);
// The lowest grid number no other slot uses, -1 when all 24 are taken.
int NextFreeGridNumber(const Race& race, int exceptSlot);
// A player joins the running race: the car created, given the lowest free
// grid number and placed (in the pits when the world has a pit lane); 0
// when it could not (no car, or no free start place: the player spectates).
int AddCarToRunningRace(int slotIndex);
// The slot's car leaves the race, the physics list and the session, and is freed.
void RemoveCarFromGame(int slotIndex);
void SpectateLocalCar();
void SetLocalCar(int slotIndex);
void UpdateCarPathMode(int slotIndex);
void ResetCarSkins();
void RestartAsReplay();
// A start place on the world's path: 10 x grid number nodes back from the
// finish, a quarter of the outer limits' sum aside, facing along the path;
// 0 without a path.
int GetPathStart(FixedVec* point, float* heading, int gridNumber);
// Loads the slot's car; 0 when it could not be loaded.
int CreatePlayerCar(GameSession* session, int slotIndex);
// The step-by-step work of the frame.
void GameFrame(GameSession* session);
void StepSessionCamera(GameSession* session);
void ReadLocalControls(GameSession* session);
void ChooseViewedCar(GameSession* session, int direction);
