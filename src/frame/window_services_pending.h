// Calls the window's message handlers make into subsystems that are still
// being completed; each moves to its owner's header as it lands.
#pragma once
#include "sound/interface_sound.h"

// Interface elements: ends a running drag; 1 when there was one.
int CancelElementDrag();
// Dialogs: 1 for codes 32..126 and 128..255.
int IsPrintableChar(int code);
// Typed commands.
int MaySendText(const char* text, int fromScript);
void ExecuteTextCommand(void* connection, const char* text, int flags);
// Function-key messages (32 texts of 64 characters).
extern char FKeyMessages[32][64];
extern int PendingFKeyMessage;
// Online: the host console, position requests, network debug output and the host's exit.
void HostWindowKey(int key);
void RequestTCPPositions();
int ToggleNetworkDebug();  // the new state
int IsLiveOnlineHost();
void RemoveAllConns();
extern int HostLeaving;
// Sound.
int PauseMusicStream();  // 1 when it was playing
void ResumeMusicStream();
// Race session and in-car displays.
extern int MultiplayerReplayPlaying;
void ClosePitInstructions();
void RefreshSessionGraphics();
// Track world.
int WorldLoading();
void StartWorldPreload();
void RebuildWorldsAfterModeChange();  // loaded and preview world
// Graphics owners that rebuild after a mode change.
void SetViewPixelRange(int top, int bottom);
void RebuildScreenPreviews();
// Front-end screens.
namespace EntryScreen {
int CanQueueRequest();
int QueueRequest(const char* text, int multiplayer);
}  // namespace EntryScreen
namespace GarageScreen {
void RefreshLists();
}
