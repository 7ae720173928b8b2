/*
 * Defines the shared frame state with the values it has before start-up code runs.
 */
#include "frame/globals.h"

uint32_t GameTime = 0;
int FrameStep = 0;
int FrameElapsed = 0;
// StepFrameRandom starts from this value, so its sequence begins 1, 6, 31, 156.
int FrameRandom = 0;
int QuitFlag = 0;
int NoRenderFlag = 0;
int DisplayWidth = 0, DisplayHeight = 0;
int DesktopWidth = 0, DesktopHeight = 0;
float TimeSpeedFactor = 1.0f;
int TimeStopped = 0;
int ClockCorrection = 0;
// 51 entries let a correction size of 1 to 50 index directly; AdvanceFrameClock skips a correction
// of 0.
int ClockCorrectionPeriods[51] = {};
// At least 25 ms a frame in the menus, about 40 frames a second.
int MenuFrameTime = 25;
int MenuPacingFlag = 0;
int LocalHour = 0, LocalMinute = 0, UtcHour = 0, UtcMinute = 0;
int StartTimeMinutes = 0;
char VersionText[8] = "0.5V2";  // BuildVersionText writes it again at start-up
int PendingModeIndex = -1;
int PendingWindowed = 0;
int ControllerRestartRequest = 0;
int ScreenshotRequest = 0;
void (*FrameCallback)(void*) = nullptr;
void* FrameCallbackArg = nullptr;
float LodDistanceScale = 1.0f;
float TextWidthFactor = 1.0f;
float MessageAreaTop = -1.0f;

int DedicatedMode = 0;
int StartMode = 1;
int GameState = 1;
int ExitState = 0;

QuickMode QuickModes[4] = {
    {1, 640, 480, 0, -1}, {1, 800, 600, 0, -1}, {1, 1024, 768, 0, -1}, {1, 1280, 960, 0, -1}};
