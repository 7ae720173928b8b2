/*
 * Draws the menu over a running session and turns the chosen row into a request. OpenEscMenu picks
 * the kind and hangs the menu under the session's parent screen, and DrawRows rebuilds the rows
 * for that kind each time Update gets as far as drawing. A chosen row stores its number in Choice
 * and closes the screen. Update then finds the screen no longer alive, frees it and passes the
 * saved choice to Act, which sends the request or returns a screen that replaces the menu.
 */
#include "screens/esc_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "net/race_requests.h"
#include "race/game_keys.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/session_commands.h"
#include "screens/entry_screen.h"
#include "screens/options_screen.h"
#include "screens/player_profile.h"
#include "ui/menu_rows.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

int ReplayTestDrive = 0;

namespace {

// The cast relies on Head being the first member of EscMenu. A menu that closes with no row chosen
// keeps the zero from calloc, which is Resume, and Act does nothing for it.
void RowChosen(Screen* owner, intptr_t, intptr_t value) {
  ((EscMenu*)owner)->Choice = (int)value;
  Screen::Close(owner);
}

// Offline play counts as host too: any mode but guest passes.
int IsHost() { return OnlineMode != ONLINE_GUEST; }

// Direct commands and votes need this computer to be the host or to have a
// player in the race.
int MayAct(const Race* race) {
  // A null race still passes for a host; a guest needs a race with its own connection in it.
  if (IsHost() || (race && race->IsLocalConnectionIn())) return 1;
  AddInfoMessage(Text(T_3a_novtnolo));
  return 0;
}

// The local human's plate is the profile's (a car of this player).
int OwnPlateInRace(Race& race) {
  // A negative index means no local human, so the Slots access below must come after this test.
  const int i = race.FirstLocalHumanIndex();
  if (i < 0) return 0;
  return !strncmp(race.Slots[i].Info.Plate, PlayerProfile::Current.NumberPlate, sizeof race.Slots[i].Info.Plate);
}

// Rows sit 0.12 apart from -0.75 down. A row left out takes no space, as y moves on only inside
// the lambda: the third row drawn is at -0.51 whichever it is.
void DrawRows(EscMenu* m, Race& race) {
  static const TextId Titles[3] = {T_3a_esc_menu, T_3a_repmenig, T_3a_repmenld};
  AddTitleBar(Text(Titles[m->Kind >= 0 && m->Kind <= 2 ? m->Kind : 0]), 2, 1.0f, 0);
  float y = -0.75f;
  auto row = [&](const char* text, int choice) {
    // A negative choice gives a row with no handler, used for the join countdown, which can be
    // read but not chosen.
    AddRowButton(&m->Head, text, y, choice, choice < 0 ? nullptr : RowChosen);
    y += 0.12f;
  };
  row(Text(T_3a_opselect), EscMenu::Options);
  if (m->Kind == EscMenu::RaceKind && LessonState == 0) {
    if (race.HasLocalHuman()) {
      if (OwnPlateInRace(race)) row(Text(T_3a_sel_pits), EscMenu::Pits);
      row(Text(T_3a_sel_spec), EscMenu::Spectate);
    } else {
      row(Text(T_3a_garagbtn), EscMenu::Pits);
      if (race.SlotCount < MaxPlayers()) {
        // The countdown is asked for only with a car selected. Without one the Join row shows at
        // once, and Act turns it into a pits request.
        const char* countdown = Config::SelectedCar[0] ? GetJoinCountdownText(Text(T_3a_sel_join)) : nullptr;
        if (countdown) row(countdown, -1);
        else row(Text(T_3a_sel_join), EscMenu::Join);
      }
    }
  }
  if (OnlineMode == ONLINE_NONE) row(Text(T_3a_sel_repl), EscMenu::Replay);
  if (m->Kind != EscMenu::RaceKind) row(Text(T_3a_sel_outp), EscMenu::LapData);
  // Changes only the label; either text leads to the same Start choice.
  const int restart = race.TimedRouteActive;
  if (IsHost()) {
    if (m->Kind == EscMenu::LoadedReplayKind) row(Text(T_3a_test_drv), EscMenu::Start);
    else row(Text(restart ? T_3a_sel_rstr : T_3a_startrac), EscMenu::Start);
    if (m->Kind != EscMenu::LoadedReplayKind && race.QualifyingLength) row(Text(T_3a_hqualify), EscMenu::Qualify);
    row(Text(T_3a_resumegm), EscMenu::Resume);
    AddWideBackButton(&m->Head, EscMenu::EndRace, RowChosen, Text(T_3g_endr_btn));
  } else {
    // Guests get the same choice numbers under vote labels, so Act needs no separate cases for
    // them. The wide button differs: it ends the race for a host and leaves it for a guest.
    row(Text(restart ? T_3a_sel_rstr : T_3a_vote_str), EscMenu::Start);
    row(Text(T_3a_vote_end), EscMenu::EndRace);
    if (race.QualifyingLength) row(Text(T_3a_vote_qua), EscMenu::Qualify);
    row(Text(T_3a_resumegm), EscMenu::Resume);
    AddWideBackButton(&m->Head, EscMenu::Leave, RowChosen, Text(T_3a_leavebtn));
  }
}

// The row's action once the menu has closed; a screen it opened, else null.
Screen* Act(int kind, int choice, Screen* parent) {
  Race* race = CurrentRace;
  switch (choice) {
    case EscMenu::Options: return OptionsScreen::Create(parent, 0);
    case EscMenu::Pits: RequestPits(); break;
    case EscMenu::Replay:
      if (OnlineMode == ONLINE_NONE) {
        // SaveReplayNow may open a screen of its own under the parent. A changed Child pointer is
        // how that is noticed, and the new screen goes back to Update to be run.
        Screen* before = parent ? parent->Child : nullptr;
        SaveReplayNow();
        if (parent && parent->Child != before) return parent->Child;
      }
      break;
    case EscMenu::Start:
      if (!MayAct(race)) break;
      if (kind == EscMenu::LoadedReplayKind) {
        int index;
        // The first local player must be a human; otherwise no start packet is queued and a
        // message is shown.
        if (race && race->FindFirstLocalPlayer(&index) && race->Slots[index].Info.Kind == PlayerInfo::LocalHuman) {
          // Set before the packet is queued, so the flag is already up when the packet is handled.
          ReplayTestDrive = 1;
          const uint8_t start[4] = {17, 1, 0, 0};
          QueueGamePacket(start, 4);
        } else {
          AddInfoMessage(Text(T_3a_notdnord));
        }
      } else {
        RequestRestart();
      }
      break;
    case EscMenu::EndRace:
      if (MayAct(race)) RequestEndRace();
      break;
    case EscMenu::Qualify:
      if (MayAct(race)) RequestQualify();
      break;
    case EscMenu::Leave: RequestLeave(); break;
    case EscMenu::Spectate: RequestSpectate(); break;
    case EscMenu::Join:
      if (Config::SelectedCar[0]) RequestJoin();
      else RequestPits();
      break;
    case EscMenu::LapData: RequestLapDataName(); break;
    default: break;
  }
  return nullptr;
}

}  // namespace

Screen* EscMenu::Create(Screen* parent, int kind) {
  EscMenu* m = (EscMenu*)calloc(1, sizeof(EscMenu));
  if (!m) return nullptr;
  // Stays 1 while the menu exists: both places in Update that free the menu clear it.
  OptionsScreenOpen = 1;
  Screen::Init(&m->Head, parent, Update, Input, nullptr, 0);
  m->Kind = kind;
  SetCurrentScreen(&m->Head);
  return &m->Head;
}

Screen* EscMenu::Update(Screen* screen) {
  EscMenu* m = (EscMenu*)screen;
  if (!screen->Alive) {
    // Cleared before Act runs, so a screen opened there can set the flag again without it being
    // wiped here.
    OptionsScreenOpen = 0;
    // Copied out first, because m is gone by the time Act needs them.
    const int kind = m->Kind, choice = m->Choice;
    Screen* parent = screen->Parent;
    free(m);
    // The screen the choice opened takes the menu's place at once.
    Screen* next = Act(kind, choice, parent);
    // The new screen runs its first frame now, and whatever that returns is passed on as the
    // menu's successor.
    return next ? next->Frame(next) : nullptr;
  }
  Race* race = CurrentRace;
  if (!race) return screen;
  // In this state the menu is dropped without Act, so a choice made in it has no effect.
  if (GameState == 1) {
    OptionsScreenOpen = 0;
    free(m);
    return nullptr;
  }
  Screen::RunChild(screen);
  if (Screen::CheckBlocked(screen)) return screen;
  DrawRows(m, *race);
  m->Shown = 1;
  return screen;
}

void EscMenu::Input(Screen* screen, int kind, void* event) {
  // The Esc that opened the menu also arrives as a character: keys count
  // once the menu has been shown.
  if (kind == INPUT_KEY && !((EscMenu*)screen)->Shown) return;
  DefaultScreenInput(screen, kind, event);
}

void OpenEscMenu() {
  GameSession* s = TheSession;
  // An existing child of the parent blocks the menu, so pressing Esc again cannot stack a second
  // one.
  if (!s || !s->Parent || s->Parent->Child) return;
  // Without playback it is the race menu. During playback, an intro replay or an entry screen with
  // a session under it gives the loaded-replay menu, and other playback the instant-replay one.
  const int kind = !s->ReplayPlayback ? EscMenu::RaceKind
                   : (s->IntroReplay || (TheEntryScreen && TheEntryScreen->SessionUnder) ? EscMenu::LoadedReplayKind
                                                                                        : EscMenu::InstantReplayKind);
  Screen::SetChild(s->Parent, EscMenu::Create(s->Parent, kind));
}
