#include "race/replay_layout.h"

#include "frame/binary_file.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/world.h"

void WriteReplayLayout(BinaryFile& file, int raceLength) { WriteLayout(file, raceLength); }

int ReadReplayLayout(BinaryFile& file, int) {
  if (CurrentWorld) ClearLayoutObjects();
  return ReadLayoutObjects(file, LayoutFileVersion, 0, CurrentWorld != nullptr);
}
