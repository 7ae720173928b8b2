#include "frame/window_services_pending.h"

void HostWindowKey(int) {}
void RequestTCPPositions() {}
static int NetworkDebug = 0;
int ToggleNetworkDebug() { return NetworkDebug = !NetworkDebug; }
int IsLiveOnlineHost() { return 0; }
void RemoveAllConns() {}
int HostLeaving = 0;
int MultiplayerReplayPlaying = 0;
void ClosePitInstructions() {}
void RefreshSessionGraphics() {}
void SetViewPixelRange(int, int) {}
void RebuildScreenPreviews() {}
