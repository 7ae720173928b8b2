// A car's engine sound as its source states it: the values of the sound
// block and the figures of the samples the builder synthesises.
#pragma once
#include <cstdint>
#include <string>

#include "physics/engine.h"

struct SampleRecipe {
  int Frames;        // 0: the slot stays empty
  float Figures[3];  // the sample kind's own figures (engine_sound_keys.h)
};

struct EngineSoundRecipe {
  float Values[EngineSound::FloatCount];
  SampleRecipe Samples[Engine::SampleSlotCount];
};

// Reads content/engine_sounds/<code>.txt. Every value and sample is stated
// once; the turbo's values and samples exactly when turbocharged is set (the
// values then left out keep EngineSound's defaults). False with a line on
// stderr when the file cannot be read or breaks a rule.
bool ReadEngineSoundRecipe(const std::string& path, int turbocharged, EngineSoundRecipe* out);

// Fills out[0..recipe.Frames) with the sample of the given slot, the same
// numbers on every run for the same seed. 1 on success, 0 for a slot that has
// no sample kind.
int SynthesiseSample(int slot, const SampleRecipe& recipe, const Engine& engine, const float* soundValues,
                     uint32_t seed, float* out);
