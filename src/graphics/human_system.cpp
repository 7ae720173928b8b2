#include "graphics/human_system.h"

#include "platform/files.h"

// Until the figure reader exists the figures cannot be loaded.
int HumanSystem::Load(Screen*) {
  if (!FileExists("data\\hmn\\hmn.hmn")) return 0;
  return 0;
}
void HumanSystem::Free() {}
