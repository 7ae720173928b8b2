#include "frame/startup_pending.h"

void CheckGraphicsCaps() {}
