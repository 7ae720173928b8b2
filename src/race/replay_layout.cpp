#include "race/replay_layout.h"

#include "frame/binary_file.h"

void WriteReplayLayout(BinaryFile& file, int raceLength) {
  file.WriteShort(0);
  file.WriteByte(raceLength);
  file.WriteByte(0);
}

int ReadReplayLayout(BinaryFile& file, int) {
  const int count = file.ReadShort() & 0xFFFF;
  file.ReadByte();
  file.ReadByte();
  uint8_t record[8];
  for (int i = 0; i < count && !file.PastEnd; ++i) file.ReadBytes(record, sizeof record);
  return !file.PastEnd;
}
