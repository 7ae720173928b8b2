/*
 * Do-nothing definitions of calls, plus two flags starting at zero.
 */
#include "frame/window_services_pending.h"

void HostWindowKey(int) {}
int HostLeaving = 0;
int MultiplayerReplayPlaying = 0;
void RefreshSessionGraphics() {}
void SetViewPixelRange(int, int) {}
void RebuildScreenPreviews() {}
