/*
 * Reads the system's monotonic and calendar clocks, with replaceable hooks for time and sleep.
 */
#include "platform/clock.h"

#include <ctime>
#include <time.h>

static uint32_t (*TestNow)() = nullptr;
static void (*TestSleep)(uint32_t) = nullptr;

uint32_t TimeGetTime() {
  if (TestNow) return TestNow();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
  // Wraps after 2^32 ms, about 49.7 days; the unsigned difference of two readings stays right
  // across one wrap.
  return (uint32_t)ms;
}

void Sleep(uint32_t ms) {
  if (TestSleep) {
    TestSleep(ms);
    return;
  }
  // A real sleep would not move a hooked clock, so return at once.
  if (TestNow) return;
  timespec ts{};
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = (long)(ms % 1000) * 1000000L;
  // When a signal interrupts it, nanosleep stores the remaining time in ts, and the loop sleeps
  // only that.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

int TimeGetMinPeriod() { return 1; }
int TimeBeginPeriod(int) { return 1; }

void SetTestClock(uint32_t (*now)(), void (*sleep)(uint32_t)) {
  TestNow = now;
  TestSleep = sleep;
}
void ClearTestClock() {
  TestNow = nullptr;
  TestSleep = nullptr;
}

static WallTime FromTm(const tm& t) {
  // tm counts years from 1900 and months from 0.
  return WallTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}
WallTime GetLocalWallTime() {
  time_t now = time(nullptr);
  tm t{};
  localtime_r(&now, &t);
  return FromTm(t);
}
WallTime GetUtcWallTime() {
  time_t now = time(nullptr);
  tm t{};
  gmtime_r(&now, &t);
  return FromTm(t);
}
WallTime UtcWallTimeAt(int64_t seconds) {
  time_t at = (time_t)seconds;
  tm t{};
  gmtime_r(&at, &t);
  return FromTm(t);
}
