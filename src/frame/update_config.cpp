/*
 * Reads the update level and the version it belongs to from a key file. OnUpdateKey stores the
 * level at once, but the version is compared only after the whole scan, so the order of the keys
 * does not matter. VersionText must be built before.
 */
#include "frame/update_config.h"

#include <cstring>

#include "frame/config_reader.h"
#include "frame/globals.h"
#include "platform/files.h"

int UpdateLevel = 1;

static const char* const UpdateKeys[] = {"Version ", "Update "};

struct UpdateRead {
  char Version[8];
};

static void OnUpdateKey(int index, FILE* file, void* context) {
  UpdateRead* read = (UpdateRead*)context;
  if (index == 0)
    ReadTextLine(file, read->Version, sizeof read->Version);
  else
    ReadClampedInt(file, &UpdateLevel, 0, 255);
}

void ReadUpdateConfig() {
  UpdateLevel = 1;
  FILE* f = OpenFile("update_cfg.txt", "r");
  if (!f) return;
  UpdateRead read{};
  ScanKeyFile(f, UpdateKeys, 2, OnUpdateKey, &read);
  fclose(f);
  if (strcmp(read.Version, VersionText) != 0) UpdateLevel = 1;
}
