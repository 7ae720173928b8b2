/*
 * Turns an engine sound's text source into an EngineSoundRecipe, checking it against the tables in
 * engine_sound_keys.h. The output starts as EngineSound's defaults with empty sample slots; a
 * callback then looks up the first word of a line, as a value first and as a sample second, and
 * returns false for a bad line. Once the lines are read, a sweep over the seen flags reports keys
 * that were left out.
 */
#include "engine_sound_recipe.h"

#include <cstdio>
#include <cstring>

#include "engine_sound_keys.h"
#include "recipe_lines.h"

namespace {

// Both bounds are inclusive, and a NaN fails the comparisons, so it counts as out of range.
bool InRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

int FindValueKey(const std::string& word) {
  for (int i = 0; i < EngineSound::FloatCount; ++i)
    if (word == SoundValueKeys[i].Key) return i;
  return -1;
}

int FindSampleKey(const std::string& word) {
  for (int i = 0; i < SampleKeyCount; ++i)
    if (word == SampleKeys[i].Key) return i;
  return -1;
}

// Reads the frames and figures of a sample line; false when one is missing,
// out of range or followed by more words.
bool ReadSampleLine(const SampleKey& key, std::istream& in, SampleRecipe* out) {
  int frames = 0;
  if (!(in >> frames) || frames < MinSampleFrames || frames > MaxSampleFrames) return false;
  out->Frames = frames;
  for (int k = 0; k < key.FigureCount; ++k)
    if (!(in >> out->Figures[k]) || !InRange(out->Figures[k], key.Min[k], key.Max[k])) return false;
  std::string rest;
  return !(in >> rest);
}

}  // namespace

bool ReadEngineSoundRecipe(const std::string& path, int turbocharged, EngineSoundRecipe* out) {
  EngineSound defaults;
  defaults.SetDefaults();
  memcpy(out->Values, defaults.Values, sizeof out->Values);
  memset(out->Samples, 0, sizeof out->Samples);
  bool valueSeen[EngineSound::FloatCount] = {};
  bool sampleSeen[SampleKeyCount] = {};
  const bool read = ReadRecipeLines(path, [&](const std::string& word, std::istream& in) {
    const int v = FindValueKey(word);
    if (v >= 0) {
      const SoundValueKey& key = SoundValueKeys[v];
      float value = 0;
      std::string rest;
      // A repeated key is refused instead of overriding the first. The value is stored only after
      // these checks, whereas sample figures are stored as they are read.
      if (valueSeen[v] || (key.TurboOnly && !turbocharged) || !(in >> value) ||
          !InRange(value, key.Min, key.Max) || (in >> rest))
        return false;
      valueSeen[v] = true;
      out->Values[v] = value;
      return true;
    }
    const int s = FindSampleKey(word);
    if (s < 0 || sampleSeen[s] || (SampleKeys[s].TurboOnly && !turbocharged)) return false;
    sampleSeen[s] = true;
    return ReadSampleLine(SampleKeys[s], in, &out->Samples[SampleKeys[s].Slot]);
  });
  if (!read) return false;
  // The sweep goes on after a gap, so one run names every missing key.
  bool complete = true;
  for (int i = 0; i < EngineSound::FloatCount; ++i)
    if (!valueSeen[i] && (turbocharged || !SoundValueKeys[i].TurboOnly)) {
      fprintf(stderr, "kivora_content: %s gives no %s\n", path.c_str(), SoundValueKeys[i].Key);
      complete = false;
    }
  for (int i = 0; i < SampleKeyCount; ++i)
    if (!sampleSeen[i] && (turbocharged || !SampleKeys[i].TurboOnly)) {
      fprintf(stderr, "kivora_content: %s gives no %s sample\n", path.c_str(), SampleKeys[i].Key);
      complete = false;
    }
  return complete;
}
