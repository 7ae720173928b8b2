#include "graphics/fog.h"

void EnableFog(int) {}
void SetFogRange(unsigned, float, float) {}
