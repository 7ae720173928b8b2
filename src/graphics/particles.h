// Smoke and dust particles: a fixed store filled by the car step, aged once per
// game step and drawn as camera-facing squares after the world.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "ui/colours.h"

struct Particle {
  FixedVec Position;  // 16.16 metres, world
  FixedVec Velocity;  // 16.16 metres per second
  int32_t SizeStart;  // 16.16 metres, half the width of the drawn square
  int32_t SizeEnd;
  Colour4 Colour;     // Extra is the opacity 0-255
  int32_t Age;        // milliseconds
  int32_t Lifetime;   // milliseconds
};
static_assert(sizeof(Particle) == 44, "11 words");

enum { MaxParticles = 1024 };

extern int ParticleCount;
extern Particle Particles[MaxParticles];

void ClearParticles();
// Ignored when the store is full.
void AddParticle(const FixedVec& position, const FixedVec& velocity, int32_t sizeStart, int32_t sizeEnd,
                 const Colour4& colour, int32_t lifetime);
// Once per game step (10 ms): ages every particle, removes the dead ones and
// drifts the others towards the wind.
void UpdateParticles();
void DrawParticles();
