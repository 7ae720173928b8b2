#include "frame/replace_file.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"

void BeginReplacingFile(ReplacingFile* file, const char* logical, const char* mode) {
  memset(file, 0, sizeof *file);
  snprintf(file->Target, sizeof file->Target, "%s", logical);
  snprintf(file->Temporary, sizeof file->Temporary, "%s.tmp", file->Target);
  file->File = OpenFile(file->Temporary, mode);
}

int FinishReplacingFile(ReplacingFile* file) {
  if (!file->File) return 0;
  bool ok = !ferror(file->File) && SyncFile(file->File);
  struct stat old{};
  if (ok && stat(NativePath(file->Target).c_str(), &old) == 0)
    fchmod(fileno(file->File), old.st_mode & 07777);
  if (fclose(file->File) != 0) ok = false;
  file->File = nullptr;
  if (ok) ok = MoveFileReplace(file->Temporary, file->Target) == 1;
  if (!ok) DeleteFileA(file->Temporary);
  return ok ? 1 : 0;
}

void AbandonReplacingFile(ReplacingFile* file) {
  if (file->File) fclose(file->File);
  file->File = nullptr;
  DeleteFileA(file->Temporary);
}
