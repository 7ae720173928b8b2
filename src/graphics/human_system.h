// The driver figures "data\hmn\hmn.hmn".
#pragma once
#include "frame/screen.h"

namespace HumanSystem {
int Load(Screen* screen);
void Free();
}  // namespace HumanSystem
