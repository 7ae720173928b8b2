// Sorted listings of the files in a folder that match a wildcard pattern.
#pragma once
#include <cstdint>

#include "platform/folders.h"  // MatchFilePattern

struct FileListEntry {
  char Name[64];         // without the extension unless the pattern ends in '*'
  char DisplayName[32];  // languages: the language's own name; else the name
  char Time[12];         // last write, "hh:mm.ss" (UTC)
  char Date[12];         // last write, "d/m/yy" (UTC)
  uint64_t FileTime;     // last write in 100 ns units since 1601 (sort key by date)
  uint8_t Mark;          // 1 for files of the second pattern, or after MarkAll
  uint8_t Reserved[3];
};

struct FileList {
  int Selected = -1;
  int Count = 0;
  int MaxNameLength = 64;
  FileListEntry* Entries = nullptr;

  FileList() = default;
  ~FileList();
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;

  void Clear();
  // Replaces the list with the files matching pattern (a logical path whose
  // last part holds '*' and '?', matched without regard to case) and, when
  // given, secondPattern. Sorted by name, or newest first with byDate.
  // Returns the number of entries.
  int Scan(const char* pattern, int byDate, int maxNameLength, const char* excludePrefix, int strict,
           const char* secondPattern);
  int Accept(const char* name, const char* excludePrefix, int strict) const;
  int MarkAll();
  void FillDisplayNames();
  void Remove(const char* name);
  // Selects the last entry named fileName without its extension; returns Count.
  int Select(const char* fileName);
  int FindPrefix(const char* text) const;
};

// Called by Scan between its counting and its filling pass (tests).
extern void (*FileListBetweenPasses)();
