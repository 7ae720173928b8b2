// Streams on data files: reading only regular files, and writing through a
// replacement file that is renamed over its target only once it is complete,
// so a failed save leaves the old file as it was.
#pragma once
#include <cstdio>
#include <string>

// Opens a logical path for binary reading; null when it is missing, cannot be
// read or is not a regular file (a folder, a device).
FILE* OpenRegularFile(const char* logical);

// Opens "<target>.tmp" beside the logical path for binary writing and gives
// both native paths. Null when the file cannot be made or the target is not a
// regular file. An existing target's permissions carry over.
FILE* BeginReplacement(const char* logical, std::string* target, std::string* temporary);

// Ends a replacement: when ok is 1 and the stream has no error, flushes it to
// the disk, closes it and renames it over the target; otherwise (or when any
// of that fails) closes and removes it. 1 when the target now holds the data.
int FinishReplacement(FILE* stream, int ok, const std::string& target, const std::string& temporary);
