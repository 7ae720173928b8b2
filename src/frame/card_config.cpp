/*
 * Keeps the graphics card choices in global variables and moves them to and from a text file of
 * one key and value per line. Reading hands each key found to OnCardKey, which limits numbers to
 * their range; writing lists the same keys in table order.
 */
#include "frame/card_config.h"

#include "frame/config_reader.h"
#include "frame/replace_file.h"
#include "platform/files.h"

namespace CardConfig {
int AdapterSelect = 0;
int UseHVS = 1;
int ZBDSelect = -1;
int SimpleTrack = 0;
int SceneDrawFlag = 0;
}  // namespace CardConfig

using namespace CardConfig;

const char* (*CurrentAdapterDescription)() = nullptr;

// The position in this table is the index OnCardKey switches on and WriteCardConfig prints by, so
// the three change together. The trailing blank separates key and value in the written line.
static const char* const CardKeys[] = {"Adapter Select ", "Adapter Name ", "Use HVS ", "ZBD Select ",
                                       "Simple Track "};
enum { CARD_KEY_COUNT = 5 };

static void OnCardKey(int index, FILE* file, void*) {
  switch (index) {
    case 0:
      ReadClampedInt(file, &AdapterSelect, 0, 7);
      break;
    case 1: {
      // Only "Adapter Select " chooses the adapter: the name is dropped.
      char scratch[512];
      ReadTextLine(file, scratch, sizeof scratch);
      break;
    }
    case 2:
      ReadClampedInt(file, &UseHVS, 0, 1);
      break;
    case 3:
      ReadClampedInt(file, &ZBDSelect, -1, 3);
      break;
    case 4:
      ReadClampedInt(file, &SimpleTrack, 0, 2);
      break;
  }
}

void ReadCardConfig() {
  // Defaults come before the open, so a missing file or key leaves them in force.
  AdapterSelect = 0;
  UseHVS = 1;
  ZBDSelect = -1;
  SimpleTrack = 0;
  SceneDrawFlag = 0;
  FILE* f = OpenFile("card_cfg.txt", "r");
  if (!f) return;
  ScanKeyFile(f, CardKeys, CARD_KEY_COUNT, OnCardKey, nullptr);
  fclose(f);
}

void WriteCardConfig() {
  ReplacingFile out;
  BeginReplacingFile(&out, "card_cfg.txt", "w");
  if (!out.File) return;
  const char* name = CurrentAdapterDescription ? CurrentAdapterDescription() : nullptr;
  fprintf(out.File, "%s%d\n", CardKeys[0], AdapterSelect);
  fprintf(out.File, "%s%s\n", CardKeys[1], name ? name : "");
  fprintf(out.File, "%s%d\n", CardKeys[2], UseHVS);
  fprintf(out.File, "%s%d\n", CardKeys[3], ZBDSelect);
  fprintf(out.File, "%s%d\n", CardKeys[4], SimpleTrack);
  FinishReplacingFile(&out);
}
