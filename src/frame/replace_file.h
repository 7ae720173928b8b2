// Writing a file under a unique temporary name beside it and renaming that
// over the old one, so that a crash, a full disk or another copy of the
// program saving the same file never leaves a truncated or mixed file. Every
// file the program saves whole goes through here.
#pragma once
#include <cstdio>
#include <string>

struct ReplacingFile {
  FILE* File = nullptr;
  std::string Target;     // native path of the file replaced
  std::string Temporary;  // native path of the new file beside it
};

// Creates the new file beside the logical path for writing with the stdio
// mode ("w" or "wb"); File is null when the target is not a regular file or
// nothing can be made beside it. The new file has the target's permission bits.
void BeginReplacingFile(ReplacingFile* file, const char* logical, const char* mode);
// Flushes and syncs the new file and renames it over the target; on any
// failure (a write error on File too) it is removed and the old target
// stays. 1 on success.
int FinishReplacingFile(ReplacingFile* file);
// Drops the new file; the target stays as it was.
void AbandonReplacingFile(ReplacingFile* file);
// The whole file at once: size bytes of data in place of the target's
// contents. 1 on success; on failure the target stays as it was.
int ReplaceFileContents(const char* logical, const void* data, size_t size);
