// Frame values the graphics tests need until the frame defines them.
#include "frame/globals.h"

int DisplayWidth = 800, DisplayHeight = 600;
