/*
 * Works on files by logical path: each call turns the path into a native one with NativePath and
 * makes one POSIX or stdio call on it. RegularFileExistsAt takes a native path as it is, and the
 * stream functions need none. Nothing is cached, so an answer holds only for the moment of the
 * call.
 */
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/paths.h"

FILE* OpenFile(const char* logical, const char* mode) {
  std::string p = NativePath(logical);
  return fopen(p.c_str(), mode);
}

int FileExists(const char* logical) {
  struct stat st{};
  return stat(NativePath(logical).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int RegularFileExistsAt(const char* native) {
  struct stat st{};
  return native && stat(native, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int IsRegularFileStream(FILE* f, uint64_t* size) {
  struct stat st{};
  if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (size) *size = (uint64_t)st.st_size;
  return 1;
}

int DeleteFileA(const char* logical) { return unlink(NativePath(logical).c_str()) == 0 ? 1 : 0; }

int CreateDirectoryA(const char* logical) {
  return mkdir(NativePath(logical).c_str(), 0755) == 0 ? 1 : 0;
}

int MoveFileReplace(const char* fromLogical, const char* toLogical) {
  std::string from = NativePath(fromLogical);
  std::string to = NativePath(toLogical);
  return rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

int FileWriteMinutes(const char* logical, long* minutes) {
  struct stat st{};
  if (stat(NativePath(logical).c_str(), &st) != 0) return 0;
  if (minutes) *minutes = (long)(st.st_mtim.tv_sec / 60);
  return 1;
}

int SyncFile(FILE* f) {
  if (!f) return 0;
  // The order matters: fflush hands the stdio buffer to the system, and fsync can only write to
  // the disk what the system already has.
  if (fflush(f) != 0) return 0;
  return fsync(fileno(f)) == 0 ? 1 : 0;
}
