/*
 * Sends a 64-bit result from a forked child to its parent through a pipe; the parent reads first
 * and then reaps the child.
 */
#include "test_support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

uint64_t RunInChildProcess(const std::function<uint64_t()>& compute) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const uint64_t value = compute();
    const ssize_t written = write(fds[1], &value, sizeof value);
    // _exit skips the exit handlers inherited from the parent, such as those that remove temporary
    // folders.
    _exit(written == (ssize_t)sizeof value ? 0 : 1);
  }
  // With this end left open, read would wait forever for a child that died without writing.
  close(fds[1]);
  uint64_t value = 0;
  const ssize_t got = read(fds[0], &value, sizeof value);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got == (ssize_t)sizeof value && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? value : 0;
}
