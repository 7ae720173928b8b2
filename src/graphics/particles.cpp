#include "graphics/particles.h"

void ClearParticles() {}
