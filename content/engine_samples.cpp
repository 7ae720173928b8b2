// The engine's sound samples, synthesised from a few figures: one exhaust
// pulse, the loops of intake roar, gear whine, starter and turbo, and the
// one-shot gear-shift clunk and dump-valve blow-off. Loops hold whole cycles
// of their tones and cross-fade their noise, so they repeat without a click;
// noise comes from a seeded generator, so every run writes the same numbers.
#include <cmath>
#include <vector>

#include "engine_sound_keys.h"
#include "engine_sound_recipe.h"

namespace {

constexpr float Rate = (float)SampleRate;
constexpr float TwoPi = 6.28318531f;
constexpr float Peak = 0.9f;  // every sample is scaled to this peak

// xorshift32: white noise in -1..1.
struct Noise {
  uint32_t State;
  float Next() {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return (float)(State >> 8) / 8388608.0f - 1.0f;
  }
};

// Two-pole band-pass with a peak gain of 1.
struct BandPass {
  float B0, A1, A2;
  float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  BandPass(float centre, float width) {
    const float w = TwoPi * centre / Rate;
    const float alpha = std::sin(w) * width / (2.0f * centre);
    const float norm = 1.0f / (1.0f + alpha);
    B0 = alpha * norm;
    A1 = -2.0f * std::cos(w) * norm;
    A2 = (1.0f - alpha) * norm;
  }
  float Step(float x) {
    const float y = B0 * (x - X2) - A1 * Y1 - A2 * Y2;
    X2 = X1, X1 = x, Y2 = Y1, Y1 = y;
    return y;
  }
};

// The nearest frequency of which a whole number of cycles (at least one)
// fills n frames.
float LoopFrequency(float f, int n) {
  const long cycles = std::lround(f * (float)n / Rate);
  return (float)(cycles < 1 ? 1 : cycles) * Rate / (float)n;
}

void Normalise(float* out, int n, float peak) {
  float most = 0;
  for (int i = 0; i < n; ++i) most = std::fmax(most, std::fabs(out[i]));
  if (most > 0)
    for (int i = 0; i < n; ++i) out[i] *= peak / most;
}

// A one-shot ends on silence: the last 64 frames fade out.
void FadeEnd(float* out, int n) {
  const int fade = n < 64 ? n : 64;
  for (int i = 0; i < fade; ++i) out[n - 1 - i] *= (float)i / (float)fade;
}

// Band-passed noise of n frames that loops: the run goes an eighth further
// and that tail is cross-faded into the start, so the last frame leads into
// the first as it led into the tail.
void LoopedNoise(Noise& noise, BandPass filter, int n, float* out) {
  for (int i = 0; i < 1024; ++i) filter.Step(noise.Next());  // settle the filter
  const int fade = n / 8;
  std::vector<float> run((size_t)(n + fade));
  for (float& v : run) v = filter.Step(noise.Next());
  for (int i = 0; i < n; ++i) {
    const float t = i < fade ? (float)i / (float)fade : 1.0f;
    out[i] = run[(size_t)i] * t + (i < fade ? run[(size_t)(i + n)] * (1.0f - t) : 0.0f);
  }
  Normalise(out, n, 1.0f);
}

// One combustion pulse in the exhaust: a sharp rise, then the pipe's
// resonance dying away, roughened by noise in its band.
void Pulse(const float* fig, Noise& noise, int n, float* out) {
  const float resonance = fig[0], decay = fig[1], rough = fig[2];
  BandPass band(resonance * 2.0f, resonance * 2.0f);
  for (int i = 0; i < n; ++i) {
    const float t = (float)i / Rate;
    const float envelope = (1.0f - std::exp(-t / 0.0003f)) * std::exp(-t / decay);
    const float tone = std::sin(TwoPi * resonance * t);
    out[i] = envelope * ((1.0f - rough) * tone + rough * 4.0f * band.Step(noise.Next()));
  }
  FadeEnd(out, n);
}

// Gear whine at its recorded engine speed: the tooth frequency with two
// overtones.
void Whine(const float* fig, const float* values, int n, float* out) {
  const float f = LoopFrequency(fig[0] * values[13] / 60.0f, n);
  for (int i = 0; i < n; ++i) {
    const float x = TwoPi * f * (float)i / Rate;
    float v = std::sin(x);
    if (2.0f * f < 20000.0f) v += 0.3f * std::sin(2.0f * x);
    if (3.0f * f < 20000.0f) v += 0.12f * std::sin(3.0f * x);
    out[i] = v;
  }
}

void Intake(const float* fig, Noise& noise, int n, float* out) { LoopedNoise(noise, BandPass(fig[0], fig[1]), n, out); }

// A gear going in: a low thump of the drivetrain, a metallic click as the
// dogs meet and a short rattle.
void Shift(const float* fig, Noise& noise, int n, float* out) {
  const float thump = fig[0], click = fig[1];
  for (int i = 0; i < n; ++i) {
    const float t = (float)i / Rate;
    const float c = t - 0.004f;
    float v = std::exp(-t / 0.012f) * std::sin(TwoPi * thump * t);
    if (c > 0) v += 0.5f * std::exp(-c / 0.003f) * std::sin(TwoPi * click * c);
    out[i] = v + 0.3f * std::exp(-t / 0.005f) * noise.Next();
  }
  FadeEnd(out, n);
}

// The starter motor's hum, slowed and loaded by each cylinder's compression
// in turn: one beat per cylinder every two turns of the crank.
void Starter(const float* fig, const Engine& engine, Noise& noise, int n, float* out) {
  const int cylinders = engine.Cylinders > 0 ? engine.Cylinders : 1;
  const float beat = LoopFrequency((float)cylinders * fig[1] / 120.0f, n);
  std::vector<float> load((size_t)n), step((size_t)n);
  float cycles = 0;
  for (int i = 0; i < n; ++i) {
    const float s = std::sin(TwoPi * beat * (float)i / Rate);
    load[(size_t)i] = s > 0 ? s * s : 0.0f;
    step[(size_t)i] = fig[0] * (1.0f - 0.2f * load[(size_t)i]) / Rate;
    cycles += step[(size_t)i];
  }
  // Whole turns of the motor over the loop.
  const float scale = (float)(std::lround(cycles) < 1 ? 1 : std::lround(cycles)) / cycles;
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    const float x = TwoPi * phase;
    float v = 0;
    for (int k = 1; k <= 4; ++k) v += std::sin((float)k * x) / (float)k;
    out[i] = v * (1.0f - 0.4f * load[(size_t)i]) + 0.1f * noise.Next();
    phase += step[(size_t)i] * scale;
    if (phase >= 1.0f) phase -= 1.0f;
  }
}

// The turbine's whistle at its recorded speed over the hiss of the air.
void Turbo(const float* fig, Noise& noise, int n, float* out) {
  const float whistle = LoopFrequency(fig[0], n), hiss = fig[1];
  const float centre = std::fmin(whistle * 1.5f, 18000.0f);
  LoopedNoise(noise, BandPass(centre, centre), n, out);
  for (int i = 0; i < n; ++i) out[i] = (1.0f - hiss) * std::sin(TwoPi * whistle * (float)i / Rate) + hiss * out[i];
}

// The dump valve blowing off: a burst of hiss that dies away.
void DumpValve(const float* fig, Noise& noise, int n, float* out) {
  BandPass band(fig[0], fig[0]);
  for (int i = 0; i < n; ++i) {
    const float t = (float)i / Rate;
    out[i] = (1.0f - std::exp(-t / 0.004f)) * std::exp(-t / fig[1]) * band.Step(noise.Next());
  }
  FadeEnd(out, n);
}

}  // namespace

int SynthesiseSample(int slot, const SampleRecipe& recipe, const Engine& engine, const float* soundValues,
                     uint32_t seed, float* out) {
  Noise noise{seed ? seed : 1u};
  const float* fig = recipe.Figures;
  const int n = recipe.Frames;
  switch (slot) {
    case Engine::PulseSample: Pulse(fig, noise, n, out); break;
    case Engine::WhineSample: Whine(fig, soundValues, n, out); break;
    case Engine::IntakeSample: Intake(fig, noise, n, out); break;
    case Engine::ShiftSample: Shift(fig, noise, n, out); break;
    case Engine::StarterSample: Starter(fig, engine, noise, n, out); break;
    case Engine::TurboSample: Turbo(fig, noise, n, out); break;
    case Engine::DumpValveSample: DumpValve(fig, noise, n, out); break;
    default: return 0;
  }
  Normalise(out, n, Peak);
  return 1;
}
