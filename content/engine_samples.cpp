// The engine's sound samples, synthesised from a few figures: one exhaust
// pulse, the loops of intake roar, gear whine, starter, turbo and dump-valve
// hiss, and the one-shot gear-shift clunk. Loops hold whole cycles
// of their tones and cross-fade their noise, so they repeat without a click;
// noise comes from a seeded generator, so every run writes the same numbers.
#include <cmath>
#include <vector>

#include "engine_sound_keys.h"
#include "engine_sound_recipe.h"
#include "sound_synthesis.h"

namespace {

using namespace SoundSynthesis;
// Engine samples hold floats in 16-bit scale, as the engine-sound editor
// loads and saves them: every sample is scaled to this peak.
constexpr float Peak = 0.9f * 32767.0f;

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

// The dump valve blowing off: a steady hiss that the car sound loops for as
// long as the valve is open, its level following the boost.
void DumpValve(const float* fig, Noise& noise, int n, float* out) { LoopedNoise(noise, BandPass(fig[0], fig[1]), n, out); }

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
