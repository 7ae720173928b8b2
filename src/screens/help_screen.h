// The help-text screen of the front end (least form until the front-end
// screens land: no help file is read, so no screen opens).
#pragma once
#include "frame/screen.h"

namespace HelpScreen {
// The help text of a section of the current language's help file (its key,
// such as "con_wind"), as a screen that the caller makes its owner's modal
// child; null when none.
Screen* Create(Screen* owner, const char* title, const char* section, int flags);
}  // namespace HelpScreen
