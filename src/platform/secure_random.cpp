/*
 * Supplies random 32-bit values from getrandom, and the wall clock as a file time.
 */
#include "platform/secure_random.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

uint64_t (*FileTimeHook)() = nullptr;

uint32_t SecureRandom32() {
  uint32_t v = 0;
  if (getrandom(&v, sizeof v, 0) == (ssize_t)sizeof v) return v;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)t.tv_nsec * 2654435761u ^ (uint32_t)getpid() << 16 ^ (uint32_t)t.tv_sec;
}

uint64_t SystemFileTime() {
  if (FileTimeHook) return FileTimeHook();
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  // The constant is the span from 1601 to 1970, where the Unix clock starts, in 100-ns units.
  return ((uint64_t)t.tv_sec * 1000000000ull + (uint64_t)t.tv_nsec) / 100ull + 116444736000000000ull;
}
