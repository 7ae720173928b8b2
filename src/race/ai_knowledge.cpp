// What a computer driver keeps between sessions: its knowledge file per
// track configuration, name, car and skill, and the driver file.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "physics/car.h"
#include "platform/paths.h"
#include "race/ai_driver.h"
#include "race/game_session.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/track_table.h"
#include "world/world.h"

namespace {

// Indexed by SkillLevel and part of the knowledge file's name: with a changed word, files already
// saved would no longer be found.
const char* const SkillNames[5] = {"NEWBIE", "LEARNER", "OK", "QUICK", "PRO"};
constexpr int DriverVersion = 246, OldestDriverVersion = 197;

}  // namespace

// Keeps what fits with room for the terminator: "Al-Ex 7" becomes "AlEx7". A null name gives an
// empty string, and a size of 0 writes nothing.
void FilterDriverName(char* out, int size, const char* name) {
  int n = 0;
  for (const char* p = name; p && *p && n + 1 < size; ++p)
    if (isalnum((unsigned char)*p)) out[n++] = *p;
  if (size > 0) out[n] = 0;
}

// Drivers whose names differ only in the removed characters share one file for the same track, car
// and skill.
void AIDriver::KnowledgeFileName(char* out, int size) const {
  char track[16] = "", name[32], car[16];
  const World* world = CurrentWorld;
  if (world) GetTrackShortName(track, sizeof track, world->TrackName, world->ConfigIndex, world->Reversed);
  FilterDriverName(name, sizeof name, Name);
  FilterDriverName(car, sizeof car, DrivenCar ? DrivenCar->CarCode : "");
  snprintf(out, size, "data\\knw\\%s_%s_%s_%s.knw", track, name, car, SkillNames[SkillLevel < 5 ? SkillLevel : 4]);
}

void AIDriver::SaveKnowledge() {
  if (LessonState || !Line.Nodes || !DrivenCar) return;
  if (KnowledgeRefused) return;  // a file of a later version stays as it is
  char file[160];
  KnowledgeFileName(file, sizeof file);
  if (!Line.Save(file)) AddMessage("Could not save KNW", &LightRed, -1);
}

int SaveDriverFile(const char* name) {
  // An unsuitable name is refused, not filtered, before it becomes part of the path.
  if (!name || !IsPlainFileName(name)) return 0;
  char path[96];
  snprintf(path, sizeof path, "data\\drv\\%s.drv", name);
  BinaryFile file;
  if (!file.Create(nullptr, path, "ZNDRVR", 0, DriverVersion)) {
    AddMessage("Could not save DRV", &LightRed, -1);
    return 0;
  }
  for (int i = 0; i < 5; ++i) file.WriteInt(0);
  // A failed close counts as a failed save.
  if (!file.Close()) {
    AddMessage("Could not save DRV", &LightRed, -1);
    return 0;
  }
  return 1;
}

int LoadDriverFile(Screen* screen, const char* path) {
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(screen, path, "ZNDRVR", &reserved, &version, DriverVersion, 0)) return 0;
  if (version < OldestDriverVersion) {
    file.Close();
    AddMessage("Obsolete AI driver", &LightRed, -1);
    return 0;
  }
  for (int i = 0; i < 5; ++i) file.ReadFloat();  // read and not used
  // Taken after the five reads, which are there to show whether the file is long enough: a shorter
  // one returns 0.
  const int whole = !file.PastEnd;
  file.Close();
  return whole;
}
