// Calls the window's message handlers make into subsystems that are still
// being completed; each moves to its owner's header as it lands.
#pragma once
#include "screens/entry_screen.h"
#include "sound/interface_sound.h"

// Online: the host console and the host's exit.
void HostWindowKey(int key);
extern int HostLeaving;
// Race session and in-car displays.
extern int MultiplayerReplayPlaying;
void RefreshSessionGraphics();
#include "world/world_display.h"
// Graphics owners that rebuild after a mode change.
void SetViewPixelRange(int top, int bottom);
void RebuildScreenPreviews();
// Front-end screens.
#include "screens/car_select_screen.h"
#include "screens/garage_screen.h"
