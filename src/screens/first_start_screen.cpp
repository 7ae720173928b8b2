/*
 * Leads a new player through five pages, each opened as a child screen under one frame that draws
 * the back and next buttons. A button only records the move and closes the page; Update applies it
 * once the child is gone, then opens the next page. Passing the last page creates the entry screen
 * and saves the settings, while backing out deletes the world and shows the credits.
 */
#include "screens/first_start_screen.h"

#include <cstdlib>

#include "frame/config_file.h"
#include "frame/globals.h"
#include "input/controllers.h"
#include "input/controls_file.h"
#include "screens/controls_screen.h"
#include "screens/credits_screen.h"
#include "screens/entry_screen.h"
#include "screens/garage_screen.h"
#include "screens/help_screen.h"
#include "screens/player_page.h"
#include "screens/menu_keys.h"
#include "sound/music_player.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/world.h"

// The player page is the welcome page; the agreement and the tips are help
// sections, the garage page the garage in its view-only form and the
// controls page the controls screen in its first-start form.
static TextId PageTitle(int step) {
  // Step must be 0 to 4 here. Update returns before asking for a title when the step has become 5
  // or negative.
  static const TextId Titles[5] = {T_3a_playrbtn, T_3a_agre_kvo, T_3a_garagbtn, T_3a_tit_cont, T_3a_fivetips};
  return Titles[step];
}

static void OpenPage(FirstStartScreen* s) {
  if (s->Step == 1 || s->Step == 4) {
    const char* section = s->Step == 1 ? "agreement" : "first_tips";
    Screen::SetChild(&s->Head, HelpScreen::Create(&s->Head, Text(PageTitle(s->Step)), section, 1));
  } else if (s->Step == 3) {
    Screen::SetChild(&s->Head, ControlsScreen::Create(&s->Head, 1));
  } else if (s->Step == 2) {
    Screen::SetChild(&s->Head, GarageScreen::Create(&s->Head, 1));  // view-only
  } else if (s->Step == 0) {
    Screen::SetChild(&s->Head, PlayerPage::Create(&s->Head, 1));
  } else {
    SetCurrentScreen(&s->Head);
  }
}

Screen* FirstStartScreen::Create(Screen* parent) {
  FirstStartScreen* s = (FirstStartScreen*)calloc(1, sizeof(FirstStartScreen));
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, HandleEvent, nullptr, 0);
  SetCurrentScreen(&s->Head);
  OpenPage(s);
  return &s->Head;
}

static void StepMove(Screen* owner, intptr_t, intptr_t value) {
  FirstStartScreen* s = (FirstStartScreen*)owner;
  s->Move = (int)value;
  // Step is left alone until the page has gone, since changing it now would mismatch the title and
  // button texts with the page still open.
  if (owner->Child) Screen::Close(owner->Child);  // it frees itself in the next frame
}

Screen* FirstStartScreen::Update(Screen* screen) {
  FirstStartScreen* s = (FirstStartScreen*)screen;
  if (!screen->Alive) {
    // A page still open (the program ended under it) frees itself first.
    if (screen->Child) {
      Screen::Close(screen->Child);
      Screen::RunChild(screen);
    }
    free(s);
    return nullptr;
  }
  // The closing takes effect in a later Update, through the branch above.
  if (ExitState != 0) Screen::Close(screen);
  Screen::RunChild(screen);
  if (s->Move && !screen->Child) {
    const int back = s->Move < 0;
    s->Step += s->Move;
    s->Move = 0;
    // Going back from the agreement (1 - 1 = 0) counts as leaving, so the player page is not shown
    // again. From the garage, 2 - 1 = 1 reopens the agreement.
    if (back && s->Step == 0) s->Step = -1;
    if (s->Step == 5) {
      // The parent is read before free, as the next screen still needs it.
      Screen* parent = screen->Parent;
      free(s);
      Screen* entry = EntryScreen::Create(parent);
      WriteConfigFile();
      SaveControls();
      SaveCalibration();
      return entry;
    }
    if (s->Step < 0) {
      Screen* parent = screen->Parent;
      delete CurrentWorld;
      CurrentWorld = nullptr;
      free(s);
      return CreditsScreen::Create(parent);
    }
    OpenPage(s);
  }
  // The buttons disappear while the page has a child of its own. With no page open at all, the
  // title bar stands in for it and the buttons still work, because StepMove accepts a missing
  // child.
  if (!screen->Child || !screen->Child->Child) {
    if (!screen->Child) AddTitleBar(Text(PageTitle(s->Step)), 0, 1.0f, 0);
    // Steps 0 and 1 say "exit" because going back from either ends at -1.
    AddBackButton(screen, -1, StepMove, Text(s->Step <= 1 ? T_3a_exit_btn : T_3a_backbutt));
    const TextId go = s->Step == 1 ? T_3g_agre_btn : s->Step == 4 ? T_3a_capitlgo : T_3a_next_btn;
    AddGoButton(screen, 1, StepMove, Text(go), 0);
  }
  Radio::Poll(0);
  return screen;
}

void FirstStartScreen::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }
