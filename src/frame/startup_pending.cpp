#include "frame/startup_pending.h"

void CheckGraphicsCaps() {}

int PreInitialiseD3D(int, int, int, int, int) { return 0; }
static const DisplayModeEntry Modes[] = {{0, 60, 0, 1024, 768}, {0, 60, 1, 1024, 768}};
int AdapterModeCount() { return 2; }
const DisplayModeEntry* AdapterMode(int index) { return &Modes[index]; }
int AdapterDesktop(int*, int*, int*, int*) { return 0; }
