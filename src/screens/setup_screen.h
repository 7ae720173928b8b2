// The race setup screen: the drivers and their start order, the track, the
// race options and the start button, for single player, hot lapping and the
// online lobby. The screen changes nothing in the race itself: every button
// queues a game packet, and the session's packet handling applies it.
#pragma once
#include <cstdint>

#include "frame/screen.h"
#include "physics/car_setup.h"
#include "race/race_length.h"
#include "ui/colours.h"

class Car;

struct SetupScreen {
  Screen Head;
  char PreviewCarName[32];
  char ClockTexts[2][8];
  char QualifyText[32];
  char RaceLengthText[32];
  char WindText[32];
  char TrackText[32];
  char ConfigText[16];
  char ReversedText[20];
  char LightingText[32];
  int PreviewCarIndex;
  CarSetup PreviewSetup;
  ColourConfig PreviewColours;
  uint8_t LeaveRequest;
  uint8_t OpenedOnline;
  uint8_t RefreshPreview;
  uint8_t EnterAction;  // 0 none, 1 join race, 2 set ready, 3 cancel ready
  uint8_t ChildOpen;
  uint8_t SetupOwner;
  int KickTarget;
  char KickUserName[24];
  uint16_t PreviewTurn;
  uint16_t PreviewLight;
  uint16_t PreviewLightBeside;
  Car* PreviewCar;
  int SessionSeen;  // a session ran under the screen last frame
  // What the preview car was built with, to tell a reload from an update.
  char PreviewPlate[8];
  int PreviewFigure;
  char PreviewHelmet[17];
  int PreviewHelmetValue;
  int PreviewLoads;  // loads so far

  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  static void OnButton(Screen* owner, intptr_t unused, intptr_t value);
  // The host granted the garage: the preview goes and the garage opens.
  static void OpenGarage();
  static int IsTopScreen();
  // 1 when the screen exists, has no child and no session runs.
  static int CanTakeCommands();
  static void JoinRace();
  static void Spectate();
  // Brings the loaded world in line with the chosen track; nonzero when
  // something was done.
  static int UpdateTrack();
  // Starts the race when everyone who owns a player is ready; -1 when it
  // started or nothing waits, else the index of a player not ready.
  static int StartRace();
  // The preview: the selected player's car, else the own choice.
  static void ResetPreview();
  static void UpdatePreviewCar(SetupScreen* s);
  // 1 when the car loaded (it then replaces the old preview car).
  static int LoadPreviewCar(SetupScreen* s, const char* name, const CarSetup* setup, const ColourConfig* colours,
                            const char* plate, int figure, const char* helmet, int helmetValue);
};

// The turning preview car centred between two screen edges (x).
void DrawSetupPreview(SetupScreen* s, float left, float right);

extern SetupScreen* TheSetupScreen;

// The race options are the host's (race/race_length.h: HostQualifyMinutes,
// HostRaceLength, HostWind); the Race takes them when the race starts.
extern int HotLapFlag;        // the setup screen is in hot-lap mode
extern int GameReady;         // the session's track-loaded flag
// The layout transfer: 0 idle, 1 waiting for the guests to load, 2 sending.
extern int LayoutTransferState;

// The game packets of the lobby: player removal and swap (11), ready (14),
// garage or ready cleared (18), track loaded (23), qualifying (27), race
// length (28), wind (29).
void InstallSetupPacketHandlers();
