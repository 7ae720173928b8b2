/*
 * Starts a program through posix_spawnp with this process's environment, and reaps it on a
 * detached thread.
 */
#include "platform/processes.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

int SpawnProgram(char* const* argv) {
  if (!argv || !argv[0]) return 0;
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return 0;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return 1;
}
