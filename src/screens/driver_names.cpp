/*
 * Keeps the table of computer driver names and moves it to and from its binary file. Loading goes
 * through ReadBody, which fills a local table first and copies it out only when the whole body was
 * read, so a bad file cannot leave a half-changed list. LoadAINames falls back to the defaults on
 * failure, while ReadAINamesImage reports it and leaves the caller's table alone.
 */
#include "screens/driver_names.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "input/settings_file.h"
#include "frame/text_helpers.h"

AINameEntry AINames[AI_NAME_COUNT] = {};

namespace {

const char* const NamesPath = "data\\misc\\drv.nam";
const char* const NamesMagic = "ZNAINM";
// Bytes of one record in the file: 24 + 8 + 1 + 3.
constexpr int EntrySize = 36;

void Defaults(AINameEntry* names) {
  memset(names, 0, sizeof(AINameEntry) * AI_NAME_COUNT);
  for (int i = 0; i < AI_NAME_COUNT; ++i) {
    char name[16];
    // Even "AI 12" is 5 characters and fits the 8-byte short name. The zeros set above end both
    // strings.
    snprintf(name, sizeof name, "AI %d", i + 1);
    memcpy(names[i].Name, name, strlen(name));
    memcpy(names[i].ShortName, name, strlen(name));
  }
}

int ReadBody(BinaryFile& f, int version, AINameEntry* out) {
  if (version > AI_NAMES_VERSION) return 0;
  const int count = f.ReadByte();
  f.ReadByte(), f.ReadByte(), f.ReadByte();
  // The count comes from the file and is checked against the bytes left before any record is read:
  // 12 entries need 432.
  if (f.PastEnd || !f.ReadPtr || count * EntrySize > (int)(f.ReadEnd - f.ReadPtr)) return 0;
  AINameEntry names[AI_NAME_COUNT];
  // A file with fewer entries keeps defaults for the rest: after 3 records, "AI 4" to "AI 12"
  // remain.
  Defaults(names);
  for (int i = 0; i < count; ++i) {
    AINameEntry e = {};
    f.ReadBytes(e.Name, sizeof e.Name);
    f.ReadBytes(e.ShortName, sizeof e.ShortName);
    e.Figure = f.ReadByte() != 0;
    f.ReadBytes(e.Extra, sizeof e.Extra);
    CopyStringPadded(e.Name, e.Name, sizeof e.Name);  // ended inside the field, zeros after
    // Records past the twelfth are still read, to move through the file, but dropped.
    if (i < AI_NAME_COUNT) names[i] = e;
  }
  if (f.PastEnd) return 0;
  memcpy(out, names, sizeof names);
  return 1;
}

}  // namespace

void SetDefaultAINames() { Defaults(AINames); }

const char* DriverName(int index) { return index >= 0 && index < AI_NAME_COUNT ? AINames[index].Name : ""; }

void CopyNameUpper8(AINameEntry* entry) {
  // Exactly 8 characters are taken with no ending zero added, so a longer name fills the field.
  for (int i = 0; i < (int)sizeof entry->ShortName; ++i)
    entry->ShortName[i] = (char)toupper((unsigned char)entry->Name[i]);
}

int ReadAINamesImage(const void* image, int size, AINameEntry* out) {
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(image, size, &reserved, &version);
  // The size is tested first, so memcmp never reads beyond a short image.
  const int ok = size >= 8 && memcmp(image, NamesMagic, 6) == 0 && ReadBody(f, version, out);
  f.Close();
  return ok;
}

void LoadAINames() {
  BinaryFile f;
  int reserved = 0, version = 0;
  if (!f.Open(nullptr, NamesPath, NamesMagic, &reserved, &version, AI_NAMES_VERSION, 0) ||
      !ReadBody(f, version, AINames))
    SetDefaultAINames();
  f.Close();
}

int SaveAINames() {
  MakeMiscFolder();
  BinaryFile f;
  if (!f.Create(nullptr, NamesPath, NamesMagic, 0, AI_NAMES_VERSION)) return 0;
  f.WriteByte(AI_NAME_COUNT);
  f.WriteByte(0), f.WriteByte(0), f.WriteByte(0);
  for (const AINameEntry& e : AINames) {
    f.WriteString(e.Name, sizeof e.Name);
    f.WriteBytes(e.ShortName, sizeof e.ShortName);
    f.WriteByte(e.Figure);
    f.WriteBytes(e.Extra, sizeof e.Extra);
  }
  // Success is decided by Close, after all records have been handed over.
  return f.Close();
}
