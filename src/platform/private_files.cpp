/*
 * Reads and creates small secret files in an all-or-nothing way. Reading demands the exact size
 * and wipes the buffer otherwise; creating writes and syncs a temporary file, then renames it into
 * place.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_replace.h"

int ReadPrivateFile(const char* native, unsigned char* data, int size) {
  if (!native || size <= 0) return 0;
  memset(data, 0, (size_t)size);
  // O_NOFOLLOW refuses a link only as the last part of the path; linked folders are still
  // followed.
  int fd = open(native, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  int got = 0;
  while (got < size) {
    ssize_t n = read(fd, data + got, (size_t)(size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += (int)n;
  }
  unsigned char more;
  // One extra byte is tried to tell an exact fit from a longer file.
  bool longer = got == size && read(fd, &more, 1) > 0;
  close(fd);
  if (got == size && !longer) return 1;
  explicit_bzero(data, (size_t)size);
  return 0;
}

// The folders of the path, readable by the user only.
static void MakeParentFolders(const std::string& path) {
  // Starts at 1 to skip the root slash: "/a/b/key" makes /a, then /a/b.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    if (mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

int CreatePrivateFile(const char* native, const unsigned char* data, int size) {
  if (!native || !*native || size < 0) return 0;
  std::string path = native;
  MakeParentFolders(path);
  // Placed beside the target, so the rename stays within one file system.
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return 0;
  bool ok = fchmod(fd, 0600) == 0 && write(fd, data, (size_t)size) == (ssize_t)size && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok && RenameNoReplace(temp.c_str(), path.c_str()) == 1) return 1;
  unlink(temp.c_str());
  return 0;
}
