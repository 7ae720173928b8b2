// Default engine files: the parameters of each car's built-in definition,
// the sound block of content/engine_sounds/<code>.txt and the samples
// synthesised from that source.
#include <cstdio>

#include "car_content.h"
#include "engine_sound_recipe.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// A seed of the car code and the slot, so that no two samples share noise.
uint32_t SampleSeed(const char* code, int slot) {
  uint32_t h = 2166136261u;
  for (const char* c = code; *c; ++c) h = (h ^ (uint8_t)*c) * 16777619u;
  return (h ^ (uint32_t)slot) * 16777619u;
}

// Replaces the engine's sound block and every sample slot by the recipe's.
void FillSound(Engine& engine, const EngineSoundRecipe& recipe, const char* code) {
  engine.Sound.SetDefaults();
  for (int v = 0; v < EngineSound::FloatCount; ++v) engine.Sound.Values[v] = recipe.Values[v];
  for (int slot = 0; slot < Engine::SampleSlotCount; ++slot) {
    SampleSlot& s = engine.Samples[slot];
    s.Free();
    s.Bytes[0] = s.Bytes[1] = s.Bytes[2] = 0;
    s.Flag = 0;
    const SampleRecipe& r = recipe.Samples[slot];
    if (r.Frames <= 0) continue;
    s.Data = new float[(size_t)r.Frames];
    s.Count = r.Frames;
    SynthesiseSample(slot, r, engine, recipe.Values, SampleSeed(code, slot), s.Data);
  }
}

int BuildEngine(int index, const std::string& contentDir) {
  const char* code = CarTable[index].Code;
  char path[64];
  snprintf(path, sizeof path, "data\\engine\\%s_default.eng", code);
  Car car;
  if (!car.LoadDefinition(CarTable[index].Name, 0, -1, 0, nullptr, 0, nullptr, 0, "", 1, "", 0)) {
    fprintf(stderr, "kivora_content: could not load the car %s\n", code);
    return 0;
  }
  Engine& engine = car.CarEngine;
  EngineSoundRecipe recipe;
  const std::string source = contentDir + "/engine_sounds/" + code + ".txt";
  if (!ReadEngineSoundRecipe(source, (engine.Flags & Engine::TurboBit) != 0, &recipe)) {
    fprintf(stderr, "kivora_content: no engine sound for %s from %s\n", code, source.c_str());
    return 0;
  }
  FillSound(engine, recipe, code);
  if (!engine.SaveFile(path, nullptr)) {
    fprintf(stderr, "kivora_content: could not write %s\n", path);
    return 0;
  }
  return 1;
}

}  // namespace

int BuildDefaultEngines(const char* contentDir, const char* gameDir) {
  SetProgramFolder(gameDir);
  CreateDirectoryA("data");
  CreateDirectoryA("data\\engine");
  int ok = 1;
  for (int i = 0; i < CAR_COUNT; ++i)
    if (!BuildEngine(i, contentDir)) ok = 0;
  return ok;
}
