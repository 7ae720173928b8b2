/*
 * Scan builds an owned, sorted array of file entries from one or two wildcard patterns, counting
 * the matches first and then filling the array. The other methods work on that array in place and
 * compare names without regard to case. Scan and Clear free the array, so pointers into Entries
 * and indexes such as Selected do not outlive a rescan.
 */
#include "ui/file_list.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/text_helpers.h"
#include "platform/clock.h"
#include "ui/language.h"

void (*FileListBetweenPasses)() = nullptr;

namespace {

int EndsInStar(const char* pattern) {
  size_t n = strlen(pattern);
  return n && pattern[n - 1] == '*';
}

void FillEntry(FileListEntry& entry, const FolderFile& file, int keepExtension, int maxNameLength, int mark) {
  entry = FileListEntry{};
  CopyStringPadded(entry.Name, file.Name.c_str(), maxNameLength);
  // Only the last dot cuts the name, so "a.b.txt" is kept as "a.b". The length limit was applied
  // before this.
  if (!keepExtension) {
    char* dot = strrchr(entry.Name, '.');
    if (dot) *dot = 0;
  }
  CopyStringPadded(entry.DisplayName, entry.Name, sizeof entry.DisplayName);
  WallTime t = UtcWallTimeAt(file.WriteSeconds);
  snprintf(entry.Time, sizeof entry.Time, "%.2d:%.2d.%.2d", t.Hour % 100, t.Minute % 100, t.Second % 100);
  // The remainders hold each field to two digits so that the text fits its 12 bytes; the year 2024
  // gives 124 and prints as 24.
  snprintf(entry.Date, sizeof entry.Date, "%d/%d/%.2d", t.Day % 100, t.Month % 100, (t.Year - 1900) % 100);
  // 11644473600 is the number of seconds from 1601 to 1970. One second and 500 ns after 1970
  // becomes 116444736010000005.
  entry.FileTime = (uint64_t)(file.WriteSeconds + 11644473600LL) * 10000000ULL + (uint64_t)file.WriteNanoseconds / 100;
  entry.Mark = (uint8_t)mark;
}

// Cuts name at its last dot into out (n bytes).
void WithoutExtension(const char* name, char* out, size_t n) {
  CopyStringPadded(out, name, (int)n);
  char* dot = strrchr(out, '.');
  if (dot) *dot = 0;
}

}  // namespace

FileList::~FileList() { Clear(); }

void FileList::Clear() {
  delete[] Entries;
  Entries = nullptr;
  Count = 0;
  Selected = -1;
}

// The prefix test applies whether or not strict is set. Strict also refuses names with a byte of
// 127 or more, looking only at the first MaxNameLength - 1 bytes.
int FileList::Accept(const char* name, const char* excludePrefix, int strict) const {
  if (excludePrefix && excludePrefix[0] && strncasecmp(name, excludePrefix, strlen(excludePrefix)) == 0) return 0;
  if (!strict) return 1;
  if (strcasecmp(name, "cestina.txt") == 0) return 0;
  for (int i = 0; i < MaxNameLength - 1 && name[i]; i++)
    if ((unsigned char)name[i] >= 127) return 0;
  return 1;
}

int FileList::Scan(const char* pattern, int byDate, int maxNameLength, const char* excludePrefix, int strict,
                   const char* secondPattern) {
  Clear();
  // The upper bound is the size of FileListEntry::Name. This must be set before the counting pass
  // because Accept reads it.
  MaxNameLength = std::clamp(maxNameLength, 1, 64);
  const char* patterns[2] = {pattern, secondPattern};

  int counted = 0;
  for (const char* p : patterns)
    if (p)
      for (const FolderFile& file : FindFiles(p))
        if (Accept(file.Name.c_str(), excludePrefix, strict)) counted++;
  if (!counted) return 0;
  if (FileListBetweenPasses) FileListBetweenPasses();

  Entries = new FileListEntry[counted]();
  // The folder may change between the passes: only what is filled counts.
  int filled = 0;
  for (int which = 0; which < 2 && filled < counted; which++) {
    const char* p = patterns[which];
    if (!p) continue;
    for (const FolderFile& file : FindFiles(p)) {
      // Files that appeared after the count are dropped here, which keeps the insertion below
      // inside the array.
      if (filled >= counted) break;
      if (!Accept(file.Name.c_str(), excludePrefix, strict)) continue;
      FileListEntry entry;
      FillEntry(entry, file, EndsInStar(p), MaxNameLength, which);
      int at = 0;
      // Insertion sort: with "a" and "c" stored, "b" gets position 1 and "c" moves to 2. An entry
      // equal to a stored one goes in front of it.
      if (byDate) {
        while (at < filled && Entries[at].FileTime > entry.FileTime) at++;
      } else {
        while (at < filled && strcasecmp(Entries[at].Name, entry.Name) < 0) at++;
      }
      for (int i = filled; i > at; i--) Entries[i] = Entries[i - 1];
      Entries[at] = entry;
      filled++;
    }
  }
  Count = filled;
  // Frees the array if every counted file vanished before the second pass, so an empty result has
  // no Entries.
  if (!Count) Clear();
  return Count;
}

int FileList::MarkAll() {
  for (int i = 0; i < Count; i++) Entries[i].Mark = 1;
  return Count;
}

void FileList::FillDisplayNames() {
  for (int i = 0; i < Count; i++) {
    char name[40] = "";
    ReadLanguageName(Entries[i].Name, name);
    CopyStringPadded(Entries[i].DisplayName, name[0] ? name : Entries[i].Name, sizeof Entries[i].DisplayName);
  }
}

void FileList::Remove(const char* name) {
  int kept = 0;
  // Compacts in place: kept never passes i, so no entry is overwritten before it has been read.
  // The allocation keeps its size.
  for (int i = 0; i < Count; i++)
    if (strcasecmp(Entries[i].Name, name) != 0) Entries[kept++] = Entries[i];
  Count = kept;
  if (Selected >= Count) Selected = -1;
  if (!Count) Clear();
}

int FileList::Select(const char* fileName) {
  char wanted[260];
  WithoutExtension(fileName, wanted, sizeof wanted);
  Selected = -1;
  for (int i = 0; i < Count; i++)
    if (strcasecmp(Entries[i].Name, wanted) == 0) Selected = i;
  return Count;
}

// Returns the lowest matching index or -1. An empty text matches the first entry, if there is one.
int FileList::FindPrefix(const char* text) const {
  size_t n = strlen(text);
  for (int i = 0; i < Count; i++)
    if (strncasecmp(Entries[i].Name, text, n) == 0) return i;
  return -1;
}
