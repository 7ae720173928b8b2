/*
 * Applies slider edits, engine files, packs and waves to the car in EngineEditorCar. The sound
 * block exists twice, in the car's engine and in EngineSoundCopy, which the sliders change: edits
 * and saves push the copy into the car, and loads bring the car's block back into the copy through
 * TakeName. File names go through EnginePath before a file is opened. Loads and edits end with
 * CarSound::Init so that the car's sound is set up from the new data.
 */
#include "race/engine_sound_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screens/player_profile.h"
#include "sound/car_sound.h"
#include "sound/sample_wave.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

Car* EngineEditorCar;
EngineSound EngineSoundCopy;

static float RoundTo(float v, float step) { return std::round(v / step) * step; }

// Gives 1 only for a plain file name whose whole path fits: snprintf returns the length it wanted
// to write, so a path that would be cut short fails the comparison.
static int EnginePath(const char* name, const char* extension, char* path, int size) {
  if (!name || !IsPlainFileName(name)) return 0;
  return snprintf(path, (size_t)size, "data\\engine\\%s.%s", name, extension) < size;
}

static int IsDefaultName(const Car* car, const char* name) {
  char def[48];
  snprintf(def, sizeof def, "%s_DEFAULT", car->CarCode);
  return strcasecmp(def, name) == 0;
}

// Expects the car's engine to hold the named sound already. The player's record keeps an empty
// name for the default engine. Clearing each field and copying at most its size less one leaves a
// closing zero, and the copy is refreshed last so that it carries the new name.
static void TakeName(Car* car, const char* name) {
  EngineSound& s = car->CarEngine.Sound;
  memset(s.Name, 0, sizeof s.Name);
  memcpy(s.Name, name, strnlen(name, sizeof s.Name - 1));
  if (PlayerCarRecord* record = PlayerProfile::GetCarRecordByName(car->CarCode)) {
    memset(record->EngineName, 0, sizeof record->EngineName);
    if (!IsDefaultName(car, name)) memcpy(record->EngineName, name, strnlen(name, sizeof record->EngineName - 1));
  }
  EngineSoundCopy = s;
}

void OnEngineSoundEdited() {
  Car* car = EngineEditorCar;
  if (!car) return;
  // Rounding happens in the copy, so the slider's own value snaps too: 87400 becomes 85000 here,
  // and 1300 becomes 1500 below.
  EngineSoundCopy.Values[8] = RoundTo(EngineSoundCopy.Values[8], 5000.0f);
  EngineSoundCopy.Values[13] = RoundTo(EngineSoundCopy.Values[13], 500.0f);
  car->CarEngine.Sound = EngineSoundCopy;
  CarSound::Init(car);
}

int SaveEngineFile(const char* name) {
  Car* car = EngineEditorCar;
  char path[96];
  if (!car || !EnginePath(name, "eng", path, sizeof path)) return 0;
  car->CarEngine.Sound = EngineSoundCopy;
  // A failed write leaves the engine's name and the player's record alone, but the copy is in the
  // car by then.
  if (!car->CarEngine.SaveFile(path, nullptr)) return 0;
  TakeName(car, name);
  return 1;
}

int LoadEngineFile(const char* name) {
  Car* car = EngineEditorCar;
  char path[96];
  if (!car || !EnginePath(name, "eng", path, sizeof path)) return 0;
  Engine temporary;
  temporary.Init();
  const int ok = temporary.LoadFile(path, nullptr, &car->CarEngine);
  // Freed before the result is looked at, so both outcomes release it.
  temporary.Free();
  if (!ok) return 0;
  TakeName(car, name);
  CarSound::Init(car);
  return 1;
}

int LoadEnginePack(const char* name) {
  // A null or empty name, or DEFAULT in either case, means each car's default file.
  const int useDefault = !name || !name[0] || strcasecmp(name, "DEFAULT") == 0;
  if (!useDefault && !IsPlainFileName(name)) return 0;
  int count = 0;
  const char* only = nullptr;
  char viewedName[64] = {};
  for (const CarTableEntry& entry : CarTable) {
    char file[64], path[96];
    if (useDefault)
      snprintf(file, sizeof file, "%s_DEFAULT", entry.Code);
    else
      snprintf(file, sizeof file, "%s_%s", entry.Code, name);
    // A car without a file in the pack keeps the engine name its record has.
    if (!EnginePath(file, "eng", path, sizeof path) || !FileExists(path)) continue;
    if (PlayerCarRecord* record = PlayerProfile::GetCarRecordByName(entry.Code)) {
      memset(record->EngineName, 0, sizeof record->EngineName);
      if (!useDefault) memcpy(record->EngineName, file, strnlen(file, sizeof record->EngineName - 1));
    }
    if (EngineEditorCar && strcasecmp(EngineEditorCar->CarCode, entry.Code) == 0) snprintf(viewedName, sizeof viewedName, "%s", file);
    only = entry.Code;
    ++count;
  }
  if (!count) {
    AddMessage("No files in pack", &TextPalette.LightRed, -1);
    return 0;
  }
  // The viewed car is loaded after the loop, and the outcome does not alter the count. The other
  // cars just have the name put in their records.
  if (viewedName[0]) LoadEngineFile(viewedName);
  char text[64];
  if (count == 1)
    snprintf(text, sizeof text, "New engine sound for %s only", only);
  else
    snprintf(text, sizeof text, "New engine sound for %d cars", count);
  AddMessage(text, &TextPalette.LightGrey, -1);
  return count;
}

// Limits count values, not bytes: at two bytes each, 4096 values are the 8 KB named in the prompt
// for group 0. Groups 0, 6 and 7 play once; group 7 still shares the long limit of the looping
// ones.
int EngineWaveLimit(int group, int* loops) {
  *loops = group != 0 && group != 6 && group != 7;
  if (group == 0) return 4 * 1024;
  if (group == 6) return 8 * 1024;
  return 32 * 1024;
}

int LoadEngineWave(int group, const char* name) {
  Car* car = EngineEditorCar;
  char path[96];
  // The group indexes the engine's samples directly, so its range is tested before anything else
  // uses it.
  if (!car || group < 0 || group >= Engine::SampleSlotCount || !EnginePath(name, "wav", path, sizeof path)) return 0;
  int loops = 0;
  const int limit = EngineWaveLimit(group, &loops);
  if (!SampleLoadWave(&car->CarEngine.Samples[group], nullptr, path, limit, loops)) return 0;
  CarSound::Init(car);
  return 1;
}

int SaveEngineWave(int group, const char* name) {
  Car* car = EngineEditorCar;
  char path[96];
  if (!car || group < 0 || group >= Engine::SampleSlotCount || !EnginePath(name, "wav", path, sizeof path)) return 0;
  return SampleSaveWave(&car->CarEngine.Samples[group], nullptr, path);
}
