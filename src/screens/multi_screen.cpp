/*
 * Runs the multiplayer menu as a small state machine stepped once a frame by Update. A click in
 * OnRow either opens the next step or sets Closing, and flags in the MultiScreen carry unfinished
 * work over to later frames: hosting after a track is chosen, going back to full screen, and
 * waiting for connections to end. While a child screen is open, the menu only runs that child.
 * Once online, the setup screen becomes the child and the menu stays beneath it.
 */
#include "screens/multi_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "net/connect_slots.h"
#include "net/game_blocks.h"
#include "physics/car_race_packets.h"
#include "platform/clock.h"
#include "screens/setup_screen.h"
#include "screens/track_screen.h"
#include "sound/music_player.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menu_rows.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "world/track_table.h"
#include "world/world.h"

int ReconnectRequest;

namespace {

enum { CHOICE_BACK = 0, CHOICE_HOST = 1, CHOICE_JOIN = 2, CHOICE_LIST = 3, CHOICE_FIND = 4 };

const char** const kNoYes[] = {&TextSlots[T_3a_smlnobrk], &TextSlots[T_3a_smlysbrk]};

// The online screens this menu leads to that are not in the program yet.
void NotYet(const char* what) { AddMessagePair(what, " : not available yet", &TextPalette.LightCyan); }

void OpenJoinScreenMode(MultiScreen*, int) { NotYet(Text(T_3a_tit_spec)); }
void OpenStartHost(MultiScreen*) { NotYet(Text(T_3a_tit_strt)); }
void OpenGameList(MultiScreen*) { NotYet(Text(T_3a_dispgame)); }

// A world that is still loading does not count as ready for hosting.
int TableTrackLoaded() { return CurrentWorld && !CurrentWorld->IsLoading(); }

void HostAGame(MultiScreen* m) {
  // A world whose track is not in the table cannot be hosted. The pointer is cleared after the
  // delete so that the next test sees no world instead of a dangling one.
  if (CurrentWorld && GetTrackIndex(CurrentWorld->TrackName) < 0) {
    delete CurrentWorld;
    CurrentWorld = nullptr;
  }
  if (TableTrackLoaded()) {
    SwitchToWindowForLink(m);
    OpenStartHost(m);
  } else if (DedicatedMode > 1) {
    AddMessage(Text(T_3a_no_track), &TextPalette.LightRed, -1);
  } else {
    // The flag is what makes Update go on to hosting once the track screen has closed.
    m->HostAfterTrack = 1;
    Screen::SetChild(&m->Head, TrackScreen::Create(&m->Head, 0));
  }
}

int BusyConnectSlots() {
  int n = 0;
  for (const ConnectSlot& s : ConnectSlots) n += s.State.load() != SLOT_FREE;
  return n;
}

// Leaving: the menu stays until no connection attempt runs any more.
Screen* StepClosing(MultiScreen* m) {
  // The wait is spread over frames: each call sleeps 50 ms, counts the busy slots once and
  // returns, so the title can still be drawn.
  Sleep(50);
  const int busy = BusyConnectSlots();
  if (busy == 0) {
    // Closing has to be cleared before the screen closes, because Update tests it before Alive and
    // would otherwise never reach the free.
    m->Closing = 0;
    Screen::Close(&m->Head);
    return &m->Head;
  }
  if (busy == 1) snprintf(m->StatusTitle, sizeof m->StatusTitle, "%s", Text(T_3a_cls1conn));
  else snprintf(m->StatusTitle, sizeof m->StatusTitle, Text(T_3a_clsxconn), busy);
  AddTitleBar(m->StatusTitle, 0, 1.0f, 0);
  return &m->Head;
}

void DrawMenu(MultiScreen* m) {
  AddTitleBar(Text(T_3a_tit_mply), 4, 1.0f, 0);
  CurrentRowLayout = &RowLayouts[4];
  AddCycleRow(&m->Head, Text(T_3a_windocon), -0.37f, &Config::WindowedLink, 2, kNoYes, nullptr, "con_wind");
  if (DedicatedMode == 0) {
    CurrentRowLayout = &RowLayouts[1];
    AddRowButton(&m->Head, Text(T_3a_dispgame), -0.06f, CHOICE_LIST, MultiScreen::OnRow);
    AddRowButton(&m->Head, Text(T_3a_joingame), 0.08f, CHOICE_JOIN, MultiScreen::OnRow);
    AddRowButton(&m->Head, Text(T_3a_startnew), 0.22f, CHOICE_HOST, MultiScreen::OnRow);
    AddRowButton(&m->Head, Text(T_3a_finduser), 0.36f, CHOICE_FIND, MultiScreen::OnRow);
  }
  AddBackButton(&m->Head, CHOICE_BACK, MultiScreen::OnRow, Text(T_3a_backbutt));
}

}  // namespace

// Does nothing when the option is off or the display is already windowed, so WindowedForLink is
// set only when this menu caused the switch.
void SwitchToWindowForLink(MultiScreen* menu) {
  if (!Config::WindowedLink || StartWindowed) return;
  PendingWindowed = 1;
  menu->WindowedForLink = 1;
}

Screen* MultiScreen::Create(Screen* parent) {
  // The zeroed memory is what clears the flags and the status text. It pairs with the free in
  // Update.
  MultiScreen* m = (MultiScreen*)calloc(1, sizeof(MultiScreen));
  if (!m) return nullptr;
  Screen::Init(&m->Head, parent, Update, DefaultScreenInput, "multi", 1);
  SetCurrentScreen(&m->Head);
  // Start modes 2 and 3 go straight to hosting or joining, without a click in the menu.
  if (StartMode == 2) {
    SwitchToWindowForLink(m);
    OpenStartHost(m);
  } else if (StartMode == 3) {
    SwitchToWindowForLink(m);
    OpenJoinScreenMode(m, 0);
  }
  return &m->Head;
}

Screen* MultiScreen::Update(Screen* screen) {
  MultiScreen* m = (MultiScreen*)screen;
  if (m->Closing) return StepClosing(m);
  if (!screen->Alive) {
    free(m);
    return nullptr;
  }
  if (screen->Child) {
    Screen::RunChild(screen);
    // The child may have closed during its own run. Only then is a pending host request taken up,
    // and the menu itself is drawn from the next frame on.
    if (screen->Child) return screen;
    if (m->HostAfterTrack) {
      m->HostAfterTrack = 0;
      // Leaving the track screen without a world drops the request to host.
      if (CurrentWorld) {
        SwitchToWindowForLink(m);
        OpenStartHost(m);
      }
    }
    return screen;
  }
  if (ReconnectRequest) {
    ReconnectRequest = 0;
    OpenJoinScreenMode(m, 2);
    return screen;
  }
  // Reached only with no child open, so full screen is asked for after the online screens are
  // gone. Clearing the flag makes the request happen once.
  if (m->WindowedForLink && StartWindowed) {
    m->WindowedForLink = 0;
    PendingModeIndex = ChosenModeIndex;
  }
  // The order decides: program exit comes before an exit request, that before going online, and
  // the menu is drawn only when none of them applies.
  if (ExitState != 0 || QuitFlag) {
    ExitRequest = -1;
    m->Closing = 1;
  } else if (ExitRequest) {
    m->Closing = 1;
  } else if (IsOnline()) {
    Screen::SetChild(screen, SetupScreen::Create(screen));
  } else if (!Screen::CheckBlocked(screen)) {
    DrawMenu(m);
  }
  Radio::Poll(0);
  return screen;
}

void OnFindUserName(Screen* menu, const char* name, intptr_t) {
  // A null name leaves the search text and the menu as they are.
  if (!name) return;
  if (strlen(name) < 3) {
    ShowMessage(menu, Text(T_3a_validnam));
    return;
  }
  snprintf(Config::FindUser, sizeof Config::FindUser, "%s", name);
  SwitchToWindowForLink((MultiScreen*)menu);
  OpenJoinScreenMode((MultiScreen*)menu, 1);
}

void MultiScreen::OnRow(Screen* screen, intptr_t, intptr_t choice) {
  MultiScreen* m = (MultiScreen*)screen;
  switch (choice) {
    case CHOICE_BACK: m->Closing = 1; break;
    case CHOICE_HOST: HostAGame(m); break;
    case CHOICE_JOIN: SwitchToWindowForLink(m); OpenJoinScreenMode(m, 0); break;
    case CHOICE_LIST: SwitchToWindowForLink(m); OpenGameList(m); break;
    case CHOICE_FIND:
      AskText(screen, OnFindUserName, Text(T_3a_userfind), 24, 0, Config::FindUser, 0, TEXT_PLAIN, nullptr);
      break;
    default: break;
  }
}
