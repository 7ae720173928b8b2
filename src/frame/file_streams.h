// Streams on data files: reading only regular files. Files written whole go
// through frame/replace_file.h.
#pragma once
#include <cstdio>

// Opens a logical path for binary reading; null when it is missing, cannot be
// read or is not a regular file (a folder, a device).
FILE* OpenRegularFile(const char* logical);
