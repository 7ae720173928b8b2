// The intro screen, the first top screen.
#pragma once
#include "frame/screen.h"

namespace IntroScreen {
Screen* Create(Screen* parent);
}
