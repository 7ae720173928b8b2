#include "graphics/view.h"

void SetDefaultView() {}
