/*
 * Filter design, loop tuning and levelling for synthesised sounds; the functions that take a
 * buffer work on n frames that the caller provides.
 */
#include "sound_synthesis.h"

#include <cmath>
#include <vector>

namespace SoundSynthesis {

BandPass::BandPass(float centre, float width) {
  const float w = TwoPi * centre / Rate;
  const float alpha = std::sin(w) * width / (2.0f * centre);
  // Dividing by 1 + alpha here lets Step leave out the leading coefficient.
  const float norm = 1.0f / (1.0f + alpha);
  B0 = alpha * norm;
  A1 = -2.0f * std::cos(w) * norm;
  A2 = (1.0f - alpha) * norm;
}

float LoopFrequency(float f, int n) {
  // For 100 Hz and 1,000 frames, 2.27 cycles round to 2, which gives 88.2 Hz.
  const long cycles = std::lround(f * (float)n / Rate);
  return (float)(cycles < 1 ? 1 : cycles) * Rate / (float)n;
}

void Normalise(float* out, int n, float peak) {
  float most = 0;
  for (int i = 0; i < n; ++i) most = std::fmax(most, std::fabs(out[i]));
  // Silence stays silence, without a division by 0.
  if (most > 0)
    for (int i = 0; i < n; ++i) out[i] *= peak / most;
}

void FadeEnd(float* out, int n) {
  const int fade = n < 64 ? n : 64;
  for (int i = 0; i < fade; ++i) out[n - 1 - i] *= (float)i / (float)fade;
}

void LoopedNoise(Noise& noise, BandPass filter, int n, float* out) {
  for (int i = 0; i < 1024; ++i) filter.Step(noise.Next());  // settle the filter
  const int fade = n / 8;
  std::vector<float> run((size_t)(n + fade));
  for (float& v : run) v = filter.Step(noise.Next());
  for (int i = 0; i < n; ++i) {
    const float t = i < fade ? (float)i / (float)fade : 1.0f;
    // At frame 0 this is run[n], which in the run follows run[n - 1], the loop's last frame; so
    // the seam is continuous.
    out[i] = run[(size_t)i] * t + (i < fade ? run[(size_t)(i + n)] * (1.0f - t) : 0.0f);
  }
  Normalise(out, n, 1.0f);
}

}  // namespace SoundSynthesis
