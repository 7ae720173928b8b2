#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"

int NoReplaceRenameRefused = 0;

namespace {

// The permission bits a new file gets: 0666 less the process's mask, read
// from /proc so that no other thread sees the mask changed.
mode_t NewFileBits() {
  static const mode_t bits = [] {
    mode_t mask = 022;
    if (FILE* f = fopen("/proc/self/status", "r")) {
      char line[128];
      while (fgets(line, sizeof line, f))
        if (strncmp(line, "Umask:", 6) == 0) {
          mask = (mode_t)strtoul(line + 6, nullptr, 8);
          break;
        }
      fclose(f);
    }
    return (mode_t)(0666 & ~mask);
  }();
  return bits;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is only lasting once its folder has reached the disk too.
void SyncFolder(const std::string& path) {
  int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool Refused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

FILE* OpenReplacement(const char* logical, const char* mode, std::string* target, std::string* temporary) {
  if (!logical || !*logical || !mode) return nullptr;
  std::string native = NativePath(logical);
  struct stat old{};
  mode_t bits;
  if (stat(native.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return nullptr;
    bits = old.st_mode & 07777;
  } else if (errno == ENOENT) {
    bits = NewFileBits();
  } else {
    return nullptr;
  }
  std::string name = native + ".tmp.XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* f = fchmod(fd, bits) == 0 ? fdopen(fd, mode) : nullptr;
  if (!f) {
    close(fd);
    unlink(name.c_str());
    return nullptr;
  }
  if (target) *target = native;
  if (temporary) *temporary = name;
  return f;
}

int CloseReplacement(FILE* stream, int keep, const std::string& target, const std::string& temporary) {
  if (!stream) return 0;
  bool ok = keep && !ferror(stream);
  if (ok) ok = fflush(stream) == 0 && fsync(fileno(stream)) == 0;
  if (fclose(stream) != 0) ok = false;
  if (ok) ok = rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return 0;
  }
  SyncFolder(target);
  return 1;
}

int RenameNoReplace(const char* fromNative, const char* toNative) {
  if (!fromNative || !toNative) return -1;
  if (NoReplaceRenameRefused) {
    errno = EINVAL;
  } else {
    if (renameat2(AT_FDCWD, fromNative, AT_FDCWD, toNative, RENAME_NOREPLACE) == 0) return 1;
    if (errno == EEXIST) return 0;
    if (!Refused(errno)) return -1;
  }
  // A hard link is never made over an existing name either.
  if (NoReplaceRenameRefused >= 2) {
    errno = EPERM;
  } else {
    if (link(fromNative, toNative) == 0) {
      unlink(fromNative);
      return 1;
    }
    if (errno == EEXIST) return 0;
    if (errno != EPERM && !Refused(errno)) return -1;
  }
  // No hard links (a FAT stick): a file made between the look and the rename
  // would still be replaced, which is the best such a file system allows.
  struct stat st{};
  if (lstat(toNative, &st) == 0) return 0;
  if (errno != ENOENT) return -1;
  return rename(fromNative, toNative) == 0 ? 1 : -1;
}

int MoveFileNoReplace(const char* fromLogical, const char* toLogical) {
  if (!fromLogical || !toLogical) return -1;
  return RenameNoReplace(NativePath(fromLogical).c_str(), NativePath(toLogical).c_str());
}
