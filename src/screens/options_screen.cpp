/*
 * Shows one option page at a time as a child screen beside a column of page buttons. Clicks and
 * arrows do not open a page directly: SelectPage closes the current child and stores the number in
 * PendingPage, and Update opens it once the child is gone. PendingPage is -1 while nothing is
 * asked for and 0 to leave. OpenPage also writes the number to the configuration, which Create
 * reads the next time.
 */
#include "screens/options_screen.h"

#include <new>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "screens/audio_page.h"
#include "screens/controls_screen.h"
#include "screens/display_page.h"
#include "screens/game_page.h"
#include "screens/graphics_page.h"
#include "screens/menu_keys.h"
#include "screens/player_page.h"
#include "screens/screen_page.h"
#include "screens/view_page.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

int OptionsOpenPage = 0;
int OptionsScreenOpen = 0;

namespace {

struct PageButton {
  int Page;
  TextId Button;
};
// The order here is both the order of the buttons from top to bottom and the order the arrows step
// through, independent of the page numbers.
const PageButton kPages[9] = {
    {OPTIONS_AUDIO, T_3a_sel_audi},   {OPTIONS_SCREEN, T_3a_sel_scrn},   {OPTIONS_GRAPHICS, T_3a_sel_grfx},
    {OPTIONS_VIEW, T_3a_sel_view},    {OPTIONS_DISPLAY, T_3a_sel_disp},  {OPTIONS_PLAYER, T_3a_sel_plyr},
    {OPTIONS_CONTROLS, T_3a_sel_cont}, {OPTIONS_GAME, T_3a_sel_game},    {OPTIONS_MISC, T_3a_sel_misc},
};

int Replaying() { return GameState == 3; }
// In a replay the player and controls pages get no button and are stepped over by the arrows.
int Skipped(int page) { return Replaying() && (page == OPTIONS_PLAYER || page == OPTIONS_CONTROLS); }

int OrderOf(int page) {
  for (int i = 0; i < 9; ++i)
    if (kPages[i].Page == page) return i;
  // A page that is not in the table counts as the first, so stepping still has a place to start.
  return 0;
}

void PageButtonClicked(Screen* owner, intptr_t, intptr_t page) {
  OptionsScreen::SelectPage((OptionsScreen*)owner, (int)page);
}
void ArrowClicked(Screen* owner, intptr_t, intptr_t forward) {
  OptionsScreen::StepPage((OptionsScreen*)owner, (int)forward);
}

}  // namespace

Screen* OptionsScreen::Create(Screen* parent, int) {
  OptionsScreen* s = new (std::nothrow) OptionsScreen();
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, HandleEvent, "options", 1);
  OptionsScreenOpen = 1;
  int page = Config::Options;
  // The remembered number may be out of range, may be 8, which no page has, or may name a page
  // that replays skip. Each of these falls back to the audio page.
  if (page == 8 || page < 1 || page > 10 || (Replaying() && (page == 4 || page == 5))) page = OPTIONS_AUDIO;
  OptionsOpenPage = page;
  s->PendingPage = page;
  SetCurrentScreen(&s->Head);
  return &s->Head;
}

void OptionsScreen::SelectPage(OptionsScreen* s, int page) {
  // A click on the page already open is ignored, so it is not closed and rebuilt. A page of 0
  // passes, since it asks to leave.
  if (page != 0 && s->Head.Child && page == OptionsOpenPage) return;
  if (s->Head.Child) Screen::Close(s->Head.Child);
  s->PendingPage = page;
}

void OptionsScreen::StepPage(OptionsScreen* s, int forward) {
  int i = OrderOf(OptionsOpenPage);
  for (int n = 0; n < 9; ++n) {
    // Adding 8 modulo 9 is one step back without going negative: from index 0 it gives 8, the last
    // page. The loop is bounded by the table size.
    i = (i + (forward ? 1 : 8)) % 9;
    if (!Skipped(kPages[i].Page)) break;
  }
  SelectPage(s, kPages[i].Page);
}

void OptionsScreen::OpenPage(OptionsScreen* s) {
  const int page = s->PendingPage;
  if (page < 0) return;
  // Reset before opening, so that each request is carried out once.
  s->PendingPage = -1;
  if (page == OPTIONS_CLOSE) {
    Screen::Close(&s->Head);
    return;
  }
  Config::Options = page;
  OptionsOpenPage = page;
  Screen* child = nullptr;
  if (page == OPTIONS_PLAYER) child = PlayerPage::Create(&s->Head, 0);
  else if (page == OPTIONS_CONTROLS) child = ControlsScreen::Create(&s->Head, 0);
  else if (page == OPTIONS_GAME) child = GamePage::Create(&s->Head);
  else if (page == OPTIONS_MISC) child = MiscPage::Create(&s->Head);
  else if (page == OPTIONS_DISPLAY) child = DisplayPage::Create(&s->Head);
  else if (page == OPTIONS_AUDIO) child = AudioPage::Create(&s->Head);
  else if (page == OPTIONS_VIEW) child = ViewPage::Create(&s->Head);
  else if (page == OPTIONS_GRAPHICS) child = GraphicsPage::Create(&s->Head);
  else if (page == OPTIONS_SCREEN) child = ScreenPage::Create(&s->Head);
  Screen::SetChild(&s->Head, child);
}

Screen* OptionsScreen::Update(Screen* screen) {
  OptionsScreen* s = (OptionsScreen*)screen;
  if (!screen->Alive) {
    OptionsOpenPage = 0;
    OptionsScreenOpen = 0;
    // The child is closed and run one last time so it can clean up while its parent still exists.
    if (screen->Child) {
      Screen::Close(screen->Child);
      Screen::RunChild(screen);
    }
    delete s;
    return nullptr;
  }
  Screen::RunChild(screen);
  if (!screen->Child) {
    // A page closed by its own keys (Esc) closes the options too.
    if (s->PendingPage < 0) s->PendingPage = OPTIONS_CLOSE;
    // A page chosen by a click has left its number in PendingPage, so it opens here in the same
    // frame in which the old child went away.
    OpenPage(s);
    // OPTIONS_CLOSE has just closed this screen. The next Update then takes the branch that frees
    // it.
    if (!screen->Alive) return screen;
    Screen::RunChild(screen);
  }
  // When the open page has a screen of its own on top, the buttons are left out, so the page
  // cannot be switched underneath it.
  if (NoRenderFlag || (screen->Child && screen->Child->Child)) return screen;
  float y = -0.75f;
  for (const PageButton& b : kPages) {
    if (Skipped(b.Page)) continue;
    AddElement(screen, -0.95f, y, -0.7f, y + 0.1f, b.Page, PtrWord(Text(b.Button)), 0, 0, EK_BUTTON_PARAM,
               b.Page == OptionsOpenPage ? &TextSelected : &TextUnselected, PageButtonClicked);
    y += 0.12f;
  }
  static const char previous[2] = {(char)0x8F, 0}, next[2] = {(char)0x90, 0};
  AddElement(screen, -0.95f, 0.55f, -0.85f, 0.65f, 0, PtrWord(previous), 0, 0, EK_BUTTON_PARAM, &TextUnselected,
             ArrowClicked);
  AddElement(screen, -0.95f, 0.65f, -0.85f, 0.75f, 1, PtrWord(next), 0, 0, EK_BUTTON_PARAM, &TextUnselected,
             ArrowClicked);
  AddOkButton(screen, OPTIONS_CLOSE, PageButtonClicked);
  return screen;
}

void OptionsScreen::HandleEvent(Screen* screen, int kind, void* event) { HandlePageInput(screen, kind, event); }
