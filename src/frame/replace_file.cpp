/*
 * Keeps an open replacement file and its two paths together from begin to end. A begin that gives
 * a File must be followed by one finish or abandon, which closes it and clears the pointer.
 */
#include "frame/replace_file.h"

#include "platform/file_replace.h"

void BeginReplacingFile(ReplacingFile* file, const char* logical, const char* mode) {
  file->Target.clear();
  file->Temporary.clear();
  file->File = OpenReplacement(logical, mode, &file->Target, &file->Temporary);
}

int FinishReplacingFile(ReplacingFile* file) {
  int ok = CloseReplacement(file->File, 1, file->Target, file->Temporary);
  file->File = nullptr;
  return ok;
}

void AbandonReplacingFile(ReplacingFile* file) {
  CloseReplacement(file->File, 0, file->Target, file->Temporary);
  file->File = nullptr;
}

int ReplaceFileContents(const char* logical, const void* data, size_t size) {
  ReplacingFile out;
  BeginReplacingFile(&out, logical, "wb");
  if (!out.File) return 0;
  // With size 0 nothing is written and the target becomes an empty file.
  if (size && fwrite(data, 1, size, out.File) != size) {
    AbandonReplacingFile(&out);
    return 0;
  }
  return FinishReplacingFile(&out);
}
