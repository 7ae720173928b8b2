// The building blocks of the synthesised sounds: seeded noise, a band-pass,
// loop-friendly tones and noise at 44,100 Hz.
#pragma once
#include <cstdint>

namespace SoundSynthesis {

constexpr float Rate = 44100.0f;
constexpr float TwoPi = 6.28318531f;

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
  BandPass(float centre, float width);
  float Step(float x) {
    const float y = B0 * (x - X2) - A1 * Y1 - A2 * Y2;
    X2 = X1, X1 = x, Y2 = Y1, Y1 = y;
    return y;
  }
};

// The nearest frequency of which a whole number of cycles (at least one)
// fills n frames.
float LoopFrequency(float f, int n);
void Normalise(float* out, int n, float peak);
// A one-shot ends on silence: the last 64 frames fade out.
void FadeEnd(float* out, int n);
// Band-passed noise of n frames that loops: the run goes an eighth further
// and that tail is cross-faded into the start, so the last frame leads into
// the first as it led into the tail. Peak 1.
void LoopedNoise(Noise& noise, BandPass filter, int n, float* out);

}  // namespace SoundSynthesis
