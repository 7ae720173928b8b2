/*
 * Runs the main menu and decides what follows each choice. OnChoice opens a child screen, or first
 * the track screen when no loaded world exists, leaving a note in AfterChild that Update acts on
 * once that child has closed and the track has loaded. Update runs the child while there is one
 * and draws the menu otherwise. TheEntryScreen points to the one live menu, from Create until
 * Update frees it.
 */
#include "screens/entry_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/start_argument.h"
#include "frame/text_commands.h"
#include "race/game_session.h"
#include "screens/credits_screen.h"
#include "screens/multi_screen.h"
#include "screens/intro_screen.h"
#include "screens/options_screen.h"
#include "screens/setup_screen.h"
#include "screens/track_screen.h"
#include "sound/music_player.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menu_rows.h"
#include "ui/message_lines.h"
#include "ui/text_draw.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/world.h"

EntryScreen* TheEntryScreen = nullptr;

Screen* EntryScreen::Create(Screen* parent) {
  // The zeroed memory is the starting state: no request, no child run, nothing to do after a
  // child. Update releases it with free, which must stay paired with calloc.
  EntryScreen* s = (EntryScreen*)calloc(1, sizeof(EntryScreen));
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, HandleEvent, "entry", 1);
  SetCurrentScreen(&s->Head);
  // Must be set before the request below, since QueueRequest works through this pointer and
  // refuses when it is null.
  TheEntryScreen = s;
  Config::FirstRun = 0;
  if (StartMode == 2 || StartMode == 3) Screen::SetChild(&s->Head, MultiScreen::Create(&s->Head));
  if (StartMode == 1) {
    if (FileRequestKind == FILE_REQUEST_SPR || FileRequestKind == FILE_REQUEST_MPR) {
      QueueRequest(FileRequestText, FileRequestKind == FILE_REQUEST_MPR);
      // The start request is cleared once handed over, so creating the menu again does not queue
      // it a second time.
      FileRequestKind = FILE_REQUEST_NONE;
      FileRequestText[0] = 0;
    }
  }
  // The script runs last, when the menu is already the current screen.
  RunScript("autoexec");
  return &s->Head;
}

int EntryScreen::CanQueueRequest() {
  // A request is accepted only on the bare menu: no child open, none waiting and no session
  // running.
  return TheEntryScreen && !TheEntryScreen->Head.Child && TheEntryScreen->RequestState == 0 && !TheSession;
}

int EntryScreen::QueueRequest(const char* name, int multiplayer) {
  if (!CanQueueRequest() || !name) return 0;
  snprintf(TheEntryScreen->RequestName, sizeof TheEntryScreen->RequestName, "%s", name);
  TheEntryScreen->RequestKind = multiplayer ? 1 : 0;
  TheEntryScreen->RequestState = 1;
  return 1;
}

// The race setup screen over the menu: single player, or hot lapping.
static void OpenSetupScreen(EntryScreen* s, int hotLap) {
  HotLapFlag = hotLap;
  Screen::SetChild(&s->Head, SetupScreen::Create(&s->Head));
}

int EntryScreen::OpenSetup() {
  if (!CanQueueRequest()) return 0;
  OpenSetupScreen(TheEntryScreen, 0);
  return 1;
}

static void NotYet(const char* choice) { AddMessagePair(choice, " : not available yet", &TextPalette.LightCyan); }

// The answer to the exit question comes back as choice 7, which closes the menu. Choice 0 only
// asks.
static void ConfirmExit(Screen* screen, intptr_t, intptr_t) { EntryScreen::OnChoice(screen, 0, 7); }

void EntryScreen::OnChoice(Screen* owner, intptr_t, intptr_t value) {
  EntryScreen* s = (EntryScreen*)owner;
  switch (value) {
    case 0: AskQuestion(owner, ConfirmExit, Text(T_3a_exitprog), nullptr, 0, 0, 0); break;
    case 1:
    case 6:
      // Setup needs a loaded track. Without one the track screen comes first, and AfterChild keeps
      // the wish: 1 for the race setup, 2 for hot lapping.
      if (CurrentWorld && !CurrentWorld->IsLoading()) {
        OpenSetupScreen(s, (int)value == 6);
      } else {
        s->AfterChild = (int)value == 1 ? 1 : 2;
        Screen::SetChild(owner, TrackScreen::Create(owner));
      }
      break;
    case 2: Screen::SetChild(owner, MultiScreen::Create(owner)); break;
    case 3: Screen::SetChild(owner, OptionsScreen::Create(owner, 0)); break;
    case 4: NotYet(Text(T_3g_repl_sel)); break;
    case 5: NotYet(Text(T_3g_tr_title)); break;
    case 7: Screen::Close(owner); break;
    default: break;
  }
}

static void DrawMenu(EntryScreen* s) {
  DrawIntroLogo(0xFFFFFFFFu, 4);
  if (s->RequestState > 2) return;
  static const struct {
    TextId Text;
    int Value;
  } Rows[] = {{T_3g_tr_title, 5}, {T_3a_tit_mply, 2}, {T_3a_spselect, 1},
              {T_3a_hlselect, 6}, {T_3g_repl_sel, 4}, {T_3a_opselect, 3}};
  const float row = CurrentRowLayout->RowHeight;
  float y = -0.06f;
  for (const auto& r : Rows) {
    AddRowButton(&s->Head, Text(r.Text), y, r.Value, EntryScreen::OnChoice);
    y += row;
  }
  AddBackButton(&s->Head, 0, EntryScreen::OnChoice, Text(T_3a_exit_btn));
}

Screen* EntryScreen::Update(Screen* screen) {
  EntryScreen* s = (EntryScreen*)screen;
  if (!screen->Alive) {
    delete CurrentWorld;
    CurrentWorld = nullptr;
    TheEntryScreen = nullptr;
    // The parent is read before free, because the credits screen created below still needs it.
    Screen* parent = screen->Parent;
    free(s);
    // The credits close the program, except on a dedicated host or when it is ending.
    if (DedicatedMode >= 2 || ExitState != 0 || QuitFlag) return nullptr;
    return CreditsScreen::Create(parent);
  }
  // Started as a host or a guest: the multiplayer screen again whenever it closed.
  if ((StartMode == 2 || StartMode == 3) && !screen->Child && ExitState == 0 && !QuitFlag)
    Screen::SetChild(screen, MultiScreen::Create(screen));
  if (screen->Child) {
    Screen::RunChild(screen);
    // Remembers that a child was open, so Update can tell a return from the track screen from an
    // ordinary pass of the menu.
    s->ChildRan = 1;
  }
  // Tested again rather than as an else, because the child may have closed during RunChild, and
  // the menu then goes on in the same pass.
  if (!screen->Child) {
    if (s->ChildRan && s->AfterChild && ExitState == 0 && CurrentWorld && CurrentWorld->IsLoading()) {
      // The setup screen opens on the loaded track, so that it reads the
      // grid kept for it: until then the track's name shows as it loads.
      StepWorldLoad();
      // Checked again, as the loading step just above may have ended with no world.
      if (CurrentWorld && !NoRenderFlag)
        DrawText(CurrentWorld->ProgressText, -0.95f, 0.75f, 0.03f, 0.03f, 0xFF808080u, 0);
      Radio::Poll(0);
      return screen;
    }
    if (s->ChildRan && s->AfterChild) {
      const int after = s->AfterChild;
      // Cleared before setup opens, so closing the setup leads back to the menu and not into setup
      // again.
      s->AfterChild = 0;
      s->ChildRan = 0;
      // When no track was chosen there is no world, setup stays shut and the next pass draws the
      // menu.
      if (CurrentWorld) OpenSetupScreen(s, after == 2);
      return screen;
    }
    s->ChildRan = 0;
    if (ExitState != 0) Screen::Close(screen);
  }
  // Replays come with the replay files: a queued request is dropped.
  if (s->RequestState) s->RequestState = 0;
  // A track still loading moves on one step per pass while the menu is shown.
  if (!screen->Child) StepWorldLoad();
  if (!screen->Child && !NoRenderFlag) DrawMenu(s);
  Radio::Poll(0);
  return screen;
}

void EntryScreen::HandleEvent(Screen* screen, int kind, void* event) {
  EntryScreen* s = (EntryScreen*)screen;
  // Input is ignored while a request waits, so no choice can open a screen over it.
  if (s->RequestState) return;
  if (kind == INPUT_MOUSE) {
    HandleElementMouse(screen, (MouseEvent*)event);
    return;
  }
  if (kind != INPUT_KEY) return;
  switch (*(int*)event) {
    // Escape, Q and X all ask the exit question instead of closing at once.
    case 27:
    case 'Q':
    case 'X': OnChoice(screen, 0, 0); break;
    case 'H': ShowMessageHistory = !ShowMessageHistory; break;
    case 'T': OpenCommandEntry(screen, nullptr); break;
    // The slash keys of the number pad and the main keyboard open the command line with the slash
    // already typed.
    case 111:
    case 191: OpenCommandEntry(screen, "/"); break;
    default: break;
  }
}
