/*
 * Holds an flock on a file for as long as its descriptor stays open.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"

int LockFileExclusive(const char* logical) {
  const std::string path = NativePath(logical);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  // A signal can interrupt the wait, so EINTR retries; other errors close the descriptor.
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

void UnlockFile(int handle) {
  if (handle < 0) return;
  flock(handle, LOCK_UN);
  close(handle);
}
