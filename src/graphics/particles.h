#pragma once

// Smoke and dust particles.
void ClearParticles();
