/*
 * Keeps short-lived particles in a fixed array whose first ParticleCount entries are alive.
 * UpdateParticles ages and moves them by one step of 10 ms per call, and DrawParticles turns each
 * into a square facing the camera in the 3D batch. Removal reorders the array, so an index does
 * not identify a particle from one step to the next.
 */
#include "graphics/particles.h"

#include "frame/config_keys.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/matrices.h"
#include "graphics/shared_textures.h"
#include "graphics/transforms.h"
#include "graphics/view.h"
#include "world/world.h"

int ParticleCount = 0;
Particle Particles[MaxParticles];

namespace {

// 1025 is just above 1/64 in 16.16, so a particle goes at seven eighths of its lifetime: at age
// 700 of 800 the remainder is 8192, its square 1024.
const int32_t kDeathFactor = 1025;  // (1 - age / lifetime) squared below this: gone
const int32_t kStepDistance = 655;  // 10 ms in 16.16 seconds

// age / lifetime in 16.16.
int32_t LifeFraction(const Particle& p) { return (int32_t)(((int64_t)p.Age << 16) / p.Lifetime); }

// Blends from wind w to own velocity v as f goes from 0 to 65536. At half the lifetime f is 16384,
// which leaves a quarter of the difference.
int32_t Drift(int32_t v, int32_t w, int32_t f) { return WrapAdd(w, FixedMul(WrapSub(v, w), f)); }

int32_t Move(int32_t position, int32_t velocity) {
  return WrapAdd(position, (int32_t)(((int64_t)velocity * kStepDistance) >> 16));
}

}  // namespace

void ClearParticles() { ParticleCount = 0; }

// When the array is full the new particle is dropped.
void AddParticle(const FixedVec& position, const FixedVec& velocity, int32_t sizeStart, int32_t sizeEnd,
                 const Colour4& colour, int32_t lifetime) {
  if (ParticleCount >= MaxParticles) return;
  Particles[ParticleCount++] = Particle{position, velocity, sizeStart, sizeEnd, colour, 0, lifetime};
}

void UpdateParticles() {
  FixedVec wind{0, 0, 0};
  if (CurrentWorld)
    wind = FixedVec{FloatToFixed(CurrentWorld->Wind[0]), FloatToFixed(CurrentWorld->Wind[1]),
                    FloatToFixed(CurrentWorld->Wind[2])};
  for (int i = 0; i < ParticleCount;) {
    Particle& p = Particles[i];
    p.Age += 10;
    // A particle past its lifetime is gone too (the square of a negative
    // remainder would otherwise keep it for ever).
    int32_t f = 0;
    if (p.Lifetime > 0 && p.Age < p.Lifetime) {
      f = 65536 - LifeFraction(p);
      f = FixedMul(f, f);
    }
    if (f < kDeathFactor) {
      // The last particle fills the gap, and i stays so that it is updated in this step too.
      p = Particles[--ParticleCount];
      continue;
    }
    p.Position.x = Move(p.Position.x, Drift(p.Velocity.x, wind.x, f));
    p.Position.y = Move(p.Position.y, Drift(p.Velocity.y, wind.y, f));
    p.Position.z = Move(p.Position.z, Drift(p.Velocity.z, wind.z, f));
    ++i;
  }
}

void DrawParticles() {
  if (ParticleCount == 0) return;
  // A SmokeLOD of 0 gives 255, and 1 gives 159.
  const int base = 255 - RoundToInt(Config::SmokeLOD * 96.0f);
  Matrix4 cameraView, identity;
  CopyMatrix(&cameraView, &ViewMatrix);
  SetIdentityMatrix(&identity);
  // The corners below are already in camera space, so the view must be the identity until the
  // batch is flushed.
  SetViewMatrix(&identity);
  Set3DMaterial(SharedMaterials.Dust);
  const FixedMatrix& r = CameraMatrix.Matrix;
  const FixedVec& t = CameraMatrix.Translation;
  for (int i = 0; i < ParticleCount; ++i) {
    const Particle& p = Particles[i];
    const int32_t life = p.Lifetime > 0 ? LifeFraction(p) : 65536;
    const int32_t h = WrapAdd(p.SizeStart, FixedMul(WrapSub(p.SizeEnd, p.SizeStart), life));
    const FixedVec& w = p.Position;
    const int32_t x = WrapAdd(FixedDot3(r.m[0], w.x, r.m[1], w.y, r.m[2], w.z), t.x);
    const int32_t y = WrapAdd(FixedDot3(r.m[3], w.x, r.m[4], w.y, r.m[5], w.z), t.y);
    const int32_t z = WrapAdd(FixedDot3(r.m[6], w.x, r.m[7], w.y, r.m[8], w.z), t.z);
    // Particles nearer than 1 m are skipped, and up to 2 m they fade in: at 1.5 m half the opacity
    // is left.
    if (z < 65536) continue;
    int32_t opacity = base;
    if (z < 2 * 65536) opacity = FixedMul(base, z - 65536);
    // With opacity 159, half the life gone and Extra 255, this gives 79 and then 78.
    int32_t alpha = (int32_t)(((int64_t)opacity * (65536 - life)) >> 16) * p.Colour.Extra >> 8;
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    const uint32_t colour = (uint32_t)alpha << 24 | (uint32_t)p.Colour.R << 16 | (uint32_t)p.Colour.G << 8 |
                            p.Colour.B;
    const float fx = FixedToFloatValue(x), fy = FixedToFloatValue(y), fz = FixedToFloatValue(z);
    const float fh = FixedToFloatValue(h);
    const int a = Add3DVertex(fx - fh, fy - fh, fz, 0, 0, colour);
    const int b = Add3DVertex(fx + fh, fy - fh, fz, 1, 0, colour);
    const int c = Add3DVertex(fx - fh, fy + fh, fz, 0, 1, colour);
    const int d = Add3DVertex(fx + fh, fy + fh, fz, 1, 1, colour);
    AddBatchTriangle(a, c, b);
    AddBatchTriangle(b, c, d);
  }
  SetDepthAlphaMode(1, 0, 1, 0);
  Flush3DBatch();
  SetDepthAlphaMode(0, 1, 1, 0);
  SetViewMatrix(&cameraView);
}
