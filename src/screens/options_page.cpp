/*
 * Frames each option page: the row layout in force is kept when the page begins and put back when
 * it ends.
 */
#include "screens/options_page.h"

#include "ui/menu_rows.h"

static const RowLayout* KeptLayout = nullptr;

Screen* OpenOptionsPage(Screen* page, Screen* parent, ScreenFrameFunction update, ScreenInputFunction input) {
  if (!page) return nullptr;
  Screen::Init(page, parent, update, input, nullptr, 1);
  SetCurrentScreen(page);
  return page;
}

// A 0 returns before the layout is touched, so EndOptionsPage belongs only after a 1.
int BeginOptionsPage(Screen* page, const char* title, const RowLayout* rows) {
  Screen::RunChild(page);
  if (Screen::CheckBlocked(page)) return 0;
  KeptLayout = CurrentRowLayout;
  AddTitleBar(title, 0, 1.0f, 0);
  CurrentRowLayout = rows;
  return 1;
}

void EndOptionsPage() {
  if (KeptLayout) CurrentRowLayout = KeptLayout;
  KeptLayout = nullptr;
}
