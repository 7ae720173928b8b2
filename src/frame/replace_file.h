// Writing a file under a temporary name and renaming it over the old one, so
// that a crash or a full disk never leaves a truncated file behind.
#pragma once
#include <cstdio>

struct ReplacingFile {
  FILE* File;
  char Target[260];
  char Temporary[268];
};

// Creates "<logical>.tmp" for writing; File is null on failure.
void BeginReplacingFile(ReplacingFile* file, const char* logical, const char* mode);
// Flushes and syncs the temporary file and renames it over the target (which
// keeps its permission bits); on any failure the temporary file is removed
// and the old target stays. 1 on success.
int FinishReplacingFile(ReplacingFile* file);
// Drops the temporary file; the target stays as it was.
void AbandonReplacingFile(ReplacingFile* file);
