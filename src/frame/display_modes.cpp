#include "frame/display_modes.h"

#include "frame/config_keys.h"
#include "frame/globals.h"

int TripleScreenFlag = 0;

static void UpdateTripleScreen() { TripleScreenFlag = DisplayHeight > 0 && DisplayWidth >= 3 * DisplayHeight; }

int StartGraphics() {
  UpdateTripleScreen();
  return 1;
}
void KillGraphics() {}
int CheckWindowedMode() { return 0; }
int SetFullScreenMode(int) { return 1; }
int SetWindowedMode() { return CheckWindowedMode() ? 0 : 1; }
void EndRenderFrame() {}
int ShowFrame() { return 1; }
