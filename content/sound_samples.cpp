// The samples of "data\sound" from the recipes of content/sounds/samples.txt,
// written through the program's WAV writer.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "content_builder.h"
#include "recipe_lines.h"
#include "sound/sample_table.h"
#include "sound/wav_file.h"
#include "sound_synthesis.h"

using namespace SoundSynthesis;

namespace {

// One line of the recipes. What the three figures mean depends on Kind: pitches, decays in
// seconds, widths or a noise share, as Synthesise reads them.
struct SoundRecipe {
  std::string Kind;
  int Frames = 0;
  float Peak = 0;
  float Fig[3] = {};
};

float Note(float f, float t, float decay) { return std::exp(-t / decay) * std::sin(TwoPi * f * t); }

// Fills out with Frames values of any height and leaves the level to the Normalise at the end, so
// the mixes below need not add up to 1. One-shot kinds go through FadeEnd; rumble, squeal and horn
// have to loop, so they are not faded.
void Synthesise(const SoundRecipe& r, Noise& noise, std::vector<float>& out) {
  const int n = r.Frames;
  const float* fig = r.Fig;
  out.assign((size_t)n, 0.0f);
  if (r.Kind == "click") {
    // The noise burst dies away within a few times 40 frames, about 0.9 ms each, and leaves the
    // tone alone.
    for (int i = 0; i < n; ++i) out[(size_t)i] = Note(fig[0], (float)i / Rate, fig[1]) + 0.3f * noise.Next() * std::exp(-(float)i / 40.0f);
    FadeEnd(out.data(), n);
  } else if (r.Kind == "chime" || r.Kind == "fanfare") {
    const int notes = r.Kind == "chime" ? 2 : 3;
    const float decay = r.Kind == "chime" ? fig[2] : 0.25f;
    for (int i = 0; i < n; ++i) {
      float v = 0;
      for (int k = 0; k < notes; ++k) {
        // Integer division staggers the notes over the first half: for 44,100 frames a chime's
        // second note starts at frame 11,025, a fanfare's later ones at 7,350 and 14,700.
        const float t = (float)(i - k * n / (notes * 2)) / Rate;
        if (t >= 0) v += Note(fig[k], t, decay) + 0.3f * Note(2.0f * fig[k], t, decay * 0.5f);
      }
      out[(size_t)i] = v;
    }
    FadeEnd(out.data(), n);
  } else if (r.Kind == "buzz") {
    for (int i = 0; i < n; ++i) {
      const float t = (float)i / Rate;
      float v = 0;
      for (int k = 1; k <= 7; k += 2) v += std::sin(TwoPi * fig[0] * (float)k * t) / (float)k;
      // Rises in about 2 ms, holds for three decay times, then falls: with fig[1] at 0.1 s the
      // fall starts at 0.3 s.
      out[(size_t)i] = v * (1.0f - std::exp(-t / 0.002f)) * (t < fig[1] * 3 ? 1.0f : std::exp(-(t - fig[1] * 3) / fig[1]));
    }
    FadeEnd(out.data(), n);
  } else if (r.Kind == "rumble") {
    LoopedNoise(noise, BandPass(fig[0], fig[1]), n, out.data());
  } else if (r.Kind == "squeal") {
    LoopedNoise(noise, BandPass(fig[0], fig[0]), n, out.data());
    // The squeal's pitch wobbles a whole number of times over the loop, and
    // its phase comes back to the start.
    const float wobble = LoopFrequency(fig[1], n);
    std::vector<float> phase((size_t)n);
    double p = 0, total = 0;
    for (int i = 0; i < n; ++i) total += fig[0] * (1.0 + 0.03 * std::sin(TwoPi * wobble * (float)i / Rate)) / Rate;
    // A loop of 440.3 cycles is slowed to exactly 440, so the last frame runs into the first
    // without a click.
    const double scale = (double)std::max(1L, std::lround(total)) / total;
    for (int i = 0; i < n; ++i) {
      const float tone = (float)std::sin(TwoPi * p);
      out[(size_t)i] = (1.0f - fig[2]) * tone + fig[2] * out[(size_t)i];
      p += scale * fig[0] * (1.0 + 0.03 * std::sin(TwoPi * wobble * (float)i / Rate)) / Rate;
      p -= std::floor(p);
    }
  } else if (r.Kind == "horn") {
    // Both tones move to frequencies with whole cycles in the loop, and their harmonics, being
    // multiples, then fit too.
    const float a = LoopFrequency(fig[0], n), b = LoopFrequency(fig[1], n);
    for (int i = 0; i < n; ++i) {
      const float t = (float)i / Rate;
      float v = 0;
      for (int k = 1; k <= 5; ++k) v += (std::sin(TwoPi * a * (float)k * t) + std::sin(TwoPi * b * (float)k * t)) / (float)k;
      out[(size_t)i] = v;
    }
  }
  Normalise(out.data(), n, r.Peak);
}

bool ReadRecipe(std::istream& in, SoundRecipe* r) {
  in >> r->Kind >> r->Frames >> r->Peak;
  // Figures left out read as 0, since several kinds need fewer than three.
  for (float& f : r->Fig) {
    if (!(in >> f)) f = 0;
  }
  static const char* kKinds[] = {"click", "chime", "buzz", "fanfare", "rumble", "squeal", "horn"};
  bool known = false;
  for (const char* k : kKinds) known |= r->Kind == k;
  // More than 64 frames keeps FadeEnd's fade shorter than the sound and gives LoopedNoise a
  // cross-fade of at least 8 frames.
  return known && r->Frames > 64 && r->Frames <= LoopSampleMaximum && r->Peak > 0 && r->Peak <= 1 && r->Fig[0] > 0;
}

}  // namespace

int BuildSoundSamples(const ContentContext& context) {
  SoundRecipe recipes[SampleCount];
  bool seen[SampleCount] = {};
  const bool read = ReadRecipeLines(context.SourceFolder + "/sounds/samples.txt", [&](const std::string& name, std::istream& in) {
    for (int i = 0; i < SampleCount; ++i)
      if (name == SampleNames[i]) {
        seen[i] = true;
        return ReadRecipe(in, &recipes[i]);
      }
    return false;
  });
  if (!read) return 0;
  MakeFoldersFor("data\\sound\\x.wav");
  std::vector<float> wave;
  std::vector<int16_t> values;
  for (int i = 0; i < SampleCount; ++i) {
    if (!seen[i]) {
      fprintf(stderr, "sounds/samples.txt: no line for %s\n", SampleNames[i]);
      return 0;
    }
    // Seeding by index gives a sample the same noise on every run, whatever the other recipes say.
    // The seed must not be 0, where xorshift would stay stuck.
    Noise noise{0x9E3779B9u ^ (uint32_t)(i * 7919 + 1)};
    Synthesise(recipes[i], noise, wave);
    values.resize(wave.size());
    // Peak is at most 1, so the values stay within 32,767 either way and fit 16 bits.
    for (size_t k = 0; k < wave.size(); ++k) values[k] = (int16_t)std::lround(wave[k] * 32767.0f);
    char path[64];
    snprintf(path, sizeof path, "data\\sound\\%s.wav", SampleNames[i]);
    if (!WriteWav(nullptr, path, (int)values.size(), 1, values.data())) return 0;
  }
  return 1;
}
