#include "graphics/helmet.h"

void LoadHelmet() {}
void FreeHelmet() {}
