/*
 * Carries layouts between files, the world and the game block. LoadLayout places nothing itself:
 * it checks the file, queues a clear and leaves the open image in PendingReader, from which
 * SendLayoutPacket sends one batch a call until PendingLayoutObjects reaches 0. LoadLessonLayout
 * skips the packets and adds its records straight to the world. Saving writes the added objects
 * and then the circles under one common count, while LayoutName and LayoutStatus record which
 * layout is in use and whether it was edited.
 */
#include "world/layout_files.h"

#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "net/game_blocks.h"
#include "platform/paths.h"
#include "race/race_length.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/layout_objects.h"
#include "world/placed_object.h"
#include "world/track_table.h"
#include "world/world.h"

// 0 none, 1 saved or loaded as the default, 2 loaded otherwise, 3 edited since.
int LayoutStatus = 0;
char LayoutName[LayoutNameSize] = {};
int LayoutLaps = 1;
int PendingLayoutObjects = 0;

namespace {

const char Magic[] = "KVOLYT";
const int RecordSize = 8;

BinaryFile PendingReader;
int PendingVersion = LayoutFileVersion;

void SetName(const char* name) { std::snprintf(LayoutName, sizeof LayoutName, "%s", name ? name : ""); }

// The records the body's count claims, when the image holds them all:
// -1 otherwise.
int CheckedCount(BinaryFile& file) {
  const int count = file.ReadShort();
  // Two bytes, the laps and one that is skipped, stand between the count and the records: a count
  // of 3 needs 26 bytes left.
  const long left = (long)(file.ReadEnd - file.ReadPtr);
  if (file.PastEnd || count < 0 || (long)count * RecordSize > left - 2) return -1;
  return count;
}

// The reader and the count go together, since a count above 0 makes SendLayoutPacket read from it.
void ClosePending() {
  PendingReader.Close();
  PendingLayoutObjects = 0;
}

}  // namespace

// Wildcards are refused, and the length leaves room for the terminator, so SetName never cuts a
// usable name.
int IsLayoutNameUsable(const char* name) {
  return name && IsPlainFileName(name) && std::strlen(name) < LayoutNameSize && !std::strchr(name, '*') &&
         !std::strchr(name, '?');
}

void ForgetLayout() {
  ClosePending();
  LayoutStatus = 0;
  LayoutName[0] = 0;
  LayoutLaps = 1;
  LayoutCircleCount = 0;
  for (LayoutCircle& c : LayoutCircles) c = LayoutCircle{};
  // The two lesson fields are carried over the reset; the rest of the route starts afresh.
  const uint8_t lessonFinish = LayoutRoute.LessonFinish, lessonMode = LayoutRoute.LessonMode;
  LayoutRoute = LayoutRouteRecord{};
  LayoutRoute.LessonFinish = lessonFinish, LayoutRoute.LessonMode = lessonMode;
}

void WriteLayout(BinaryFile& file, int raceLength) {
  World* w = CurrentWorld;
  const int added = w ? w->AddedObjectCount : 0;
  // Must equal the number of records written below, which is why an added object without a pointer
  // still writes an empty record.
  file.WriteShort(added + LayoutCircleCount);
  file.WriteByte(raceLength >= 0 ? raceLength : HostRaceLength);
  file.WriteByte(0);
  for (int i = 0; i < added; ++i) {
    LayoutObject r{};
    if (const PlacedObject* p = GetAddedObject(i)) PackLayoutObject(&r, *p);
    file.WriteBytes(&r, RecordSize);
  }
  for (int i = 0; i < LayoutCircleCount; ++i) file.WriteBytes(&LayoutCircles[i].Record, RecordSize);
}

int SaveLayout(const char* name, Screen* screen) {
  if (!CurrentWorld) return 0;
  if (!IsLayoutNameUsable(name)) {
    AddErrorMessage("Layout names must be plain file names");
    return 0;
  }
  char path[96];
  std::snprintf(path, sizeof path, "data\\layout\\%s.lyt", name);
  BinaryFile file;
  if (!file.Create(screen, path, Magic, 0, LayoutFileVersion)) return 0;
  WriteLayout(file);
  // The name and status change only after the file has closed successfully, so a failed save
  // leaves the layout marked as it was.
  if (!file.Close()) {
    AddErrorMessage("Could not save layout - the old file is kept");
    return 0;
  }
  LayoutStatus = 1;
  SetName(name);
  return 1;
}

void ReadLayoutObject(BinaryFile& file, LayoutObject* out, int version) {
  if (version > 245) {
    uint8_t bytes[RecordSize];
    file.ReadBlock(bytes, RecordSize);
    std::memcpy(out, bytes, RecordSize);
    return;
  }
  // The older form: X, Y, a height in 1/16 m, the index and the heading.
  out->X = (int16_t)file.ReadShort();
  out->Y = (int16_t)file.ReadShort();
  // From 1/16 m to 1/4 m: 40, or 2.5 m, becomes 10. The older record also takes 8 bytes, so
  // CheckedCount holds for both forms.
  out->Z = (int8_t)(file.ReadShort() >> 2);
  out->Flags = 0;
  out->Index = (uint8_t)file.ReadByte();
  out->Heading = (uint8_t)file.ReadByte();
}

// With add at 0 the records are only read through. The count is checked before the laps are taken,
// so a damaged count changes nothing.
int ReadLayoutObjects(BinaryFile& file, int version, int takeLaps, int add) {
  const int count = CheckedCount(file);
  if (count < 0) return 0;
  const int laps = file.ReadByte();
  file.ReadByte();
  if (takeLaps) HostRaceLength = (uint8_t)laps;
  for (int i = 0; i < count; ++i) {
    LayoutObject r{};
    ReadLayoutObject(file, &r, version);
    if (add) AddLayoutObject(r, 0, 0, nullptr, nullptr);
  }
  return !file.PastEnd;
}

// Action 0 adds the record, 1 removes it and 2 clears the layout; without a record its 8 bytes
// stay zero.
void QueueLayoutEdit(int action, const LayoutObject* record) {
  uint8_t packet[12] = {45, (uint8_t)action, 0, 0};
  if (record) std::memcpy(packet + 4, record, RecordSize);
  QueueGamePacket(packet, sizeof packet);
}

void SendLayoutStart() { QueueLayoutEdit(2, nullptr); }

int LoadLayout(const char* name, int asDefault) {
  if (!CurrentWorld || !IsLayoutNameUsable(name)) return 0;
  char path[96];
  std::snprintf(path, sizeof path, "data\\layout\\%s.lyt", name);
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(nullptr, path, Magic, &reserved, &version, LayoutFileVersion, 0)) return 0;
  // Checked before any state changes, so a damaged file leaves the current layout and a pending
  // one alone.
  const int count = CheckedCount(file);
  if (count < 0) {
    file.Close();
    AddMessageLatin("Damaged layout file :", name, &LightRed);
    return 0;
  }
  ClosePending();
  PendingReader = file;
  file = BinaryFile{};  // the pending reader owns the image now
  PendingVersion = version;
  LayoutStatus = asDefault ? 1 : 2;
  SetName(name);
  // Queued ahead of the first batch, so the old objects are cleared before the new ones arrive.
  SendLayoutStart();
  PendingLayoutObjects = count;
  const int laps = PendingReader.ReadByte();
  LayoutLaps = laps < 1 ? 1 : laps;
  PendingReader.ReadByte();
  // SendLayoutPacket returns at once when nothing is pending and would never close the reader of
  // an empty layout.
  if (count == 0) ClosePending();
  return 1;
}

void SendLayoutPacket() {
  if (PendingLayoutObjects <= 0) return;
  // Four bytes of header and room for 16 records of 8, so LayoutRecordsPerPacket must not exceed
  // 16.
  uint8_t packet[132] = {46};
  const int n = PendingLayoutObjects < LayoutRecordsPerPacket ? PendingLayoutObjects : LayoutRecordsPerPacket;
  for (int i = 0; i < n; ++i) {
    LayoutObject r{};
    ReadLayoutObject(PendingReader, &r, PendingVersion);
    std::memcpy(packet + 4 + RecordSize * i, &r, RecordSize);
  }
  packet[1] = (uint8_t)n;
  PendingLayoutObjects -= n;
  if (PendingLayoutObjects == 0) {
    // Marks the last batch of the layout.
    packet[2] = 1;
    ClosePending();
  }
  QueueGamePacket(packet, sizeof packet);
  SendGameBlock(1);
}

int LoadLessonLayout(const char* name) {
  char path[96];
  BinaryFile file;
  int reserved = 0, version = 0;
  const int usable = CurrentWorld && IsLayoutNameUsable(name);
  // The path is filled only for a usable name; otherwise the test below stops before Open reads
  // it.
  if (usable) std::snprintf(path, sizeof path, "data\\lesson\\%s.lyt", name);
  if (!usable || !file.Open(nullptr, path, Magic, &reserved, &version, LayoutFileVersion, 0)) {
    LayoutStatus = 0;
    LayoutName[0] = 0;
    return 0;
  }
  // A damaged count adds nothing: the check comes before any record.
  const int ok = ReadLayoutObjects(file, version, 1, 1);
  file.Close();
  if (!ok) {
    LayoutStatus = 0;
    LayoutName[0] = 0;
    return 0;
  }
  LayoutStatus = 2;
  SetName(name);
  return 1;
}

// The prefix is optional. A short name of AB gives the prefix AB_ and a mask that finds the files
// starting with it; without a world the short name is empty.
void GetLayoutFileMask(char* mask, int size, char* prefix, int prefixSize) {
  char shortName[16] = {};
  if (const World* w = CurrentWorld) GetTrackShortName(shortName, sizeof shortName, w->TrackName, w->ConfigIndex, w->Reversed);
  if (prefix) std::snprintf(prefix, (size_t)prefixSize, "%s_", shortName);
  std::snprintf(mask, (size_t)size, "data\\layout\\%s_*.lyt", shortName);
}
