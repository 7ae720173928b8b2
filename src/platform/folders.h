// The files of a folder whose names match a wildcard pattern.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FolderFile {
  std::string Name;
  int64_t WriteSeconds;      // last write, seconds since 1970 (UTC)
  int32_t WriteNanoseconds;  // and the part of a second
};

// 1 when name matches pattern ('*' any run, '?' any one character), without
// regard to case.
int MatchFilePattern(const char* pattern, const char* name);

// The regular files (links followed) of the folder of a logical pattern whose
// names match its last part, sorted by name without regard to case (names
// that differ only in case in byte order). Empty when the folder cannot be read.
std::vector<FolderFile> FindFiles(const char* logicalPattern);
