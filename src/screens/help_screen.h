// The help-text screen of the front end (least form until the front-end
// screens land: no help file is read, so no screen opens).
#pragma once
#include "frame/screen.h"

namespace HelpScreen {
// The help text of a key of the current language's help file, as a screen
// that the caller makes its owner's modal child; null when none.
Screen* Create(Screen* owner, const char* title, int key, int flags);
}  // namespace HelpScreen
