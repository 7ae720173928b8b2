// Whole-file helpers on logical paths (below the program's folder). None of
// them reports anything; the results say what happened. FileExists is in
// platform/files.h.
#pragma once
#include <cstdint>

// Last-write time of the first file (by name, ignoring case) that matches a
// path whose last part may hold the wildcards * and ?, in whole minutes since
// 1 January 1601 UTC; 0 when nothing matches.
uint32_t FileTimeMinutes(const char* path);
// Size in bytes; 0 when the file cannot be opened.
uint32_t FileSize(const char* path);
// Creates the file empty when it is missing, leaves an existing one alone; 1 on success.
int TouchFile(const char* path);
// Copies the whole source over the destination through a file beside it, so a
// failed copy leaves the destination as it was. 1 on success, 0 when the
// source cannot be read or the destination cannot be written.
int CopyFileData(const char* source, const char* destination);
// 1 when both files hold the same bytes, 2 when they differ, 0 when either
// cannot be read.
int CompareFiles(const char* first, const char* second);
