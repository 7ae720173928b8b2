// Values of the application frame shared by every subsystem.
#pragma once
#include <cstdint>

extern uint32_t GameTime;        // game clock, ms; 0 at the end of start-up
extern int FrameStep;            // game ms added this frame
extern int FrameElapsed;         // real ms since the previous frame
extern int FrameRandom;          // shared generator x = 5x + 1 mod 65536
extern int QuitFlag;
extern int NoRenderFlag;
extern int DisplayWidth, DisplayHeight;
extern int DesktopWidth, DesktopHeight;
extern float TimeSpeedFactor;
extern int TimeStopped;
extern int ClockCorrection;      // -50..50 ms per 5 s
extern int ClockCorrectionPeriods[51];
extern int MenuFrameTime;
extern int MenuPacingFlag;
extern int LocalHour, LocalMinute, UtcHour, UtcMinute;
extern int StartTimeMinutes;
extern char VersionText[8];
extern int PendingModeIndex;
extern int PendingWindowed;
extern int ControllerRestartRequest;
extern int ScreenshotRequest;
extern void (*FrameCallback)(void*);
extern void* FrameCallbackArg;
extern float LodDistanceScale;
extern float TextWidthFactor;
extern float MessageAreaTop;

extern int DedicatedMode;  // 0 normal, 1 host with graphics, 2 host status window, 3 no window
extern int StartMode;      // 0 invalid command line, 1 normal, 2 host, 3 join, 4 kill
extern int GameState;      // 1 menus, 2 racing, 3 replay playback
extern int ExitState;      // 0 running, 1 exit requested, 2 leaving an online game first

struct QuickMode {
  uint16_t Is16Bit;
  int Width, Height, Refresh, ModeIndex;
};
extern QuickMode QuickModes[4];

// Steps FrameRandom and returns the new value.
inline int StepFrameRandom() {
  FrameRandom = (FrameRandom * 5 + 1) & 0xffff;
  return FrameRandom;
}
