#include "race/replay_layout.h"

#include "frame/binary_file.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/world.h"

void WriteReplayLayout(BinaryFile& file, int raceLength) { WriteLayout(file, raceLength); }

int ReadReplayLayout(BinaryFile& file, int) {
  // A replay is read as a stream: the count is checked as the records come.
  const int count = file.ReadShort() & 0xFFFF;
  file.ReadByte();
  file.ReadByte();
  if (count > 1024) return 0;
  if (CurrentWorld) ClearLayoutObjects();
  for (int i = 0; i < count && !file.PastEnd; ++i) {
    LayoutObject r{};
    ReadLayoutObject(file, &r, LayoutFileVersion);
    if (!file.PastEnd && CurrentWorld) AddLayoutObject(r, 0, 0, nullptr, nullptr);
  }
  return !file.PastEnd;
}
