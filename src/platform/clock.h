// Monotonic millisecond clock, sleeping and wall-clock time.
#pragma once
#include <cstdint>

// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t TimeGetTime();
void Sleep(uint32_t ms);
// Timer resolution is always one millisecond here.
int TimeGetMinPeriod();
int TimeBeginPeriod(int ms);

// Tests drive the clock: while a hook is set, TimeGetTime returns its value
// and Sleep advances it instead of sleeping.
void SetTestClock(uint32_t (*now)(), void (*sleep)(uint32_t ms));
void ClearTestClock();

struct WallTime {
  int Year, Month, Day, Hour, Minute, Second;
};
WallTime GetLocalWallTime();
WallTime GetUtcWallTime();
// The UTC wall time of a moment in seconds since 1970.
WallTime UtcWallTimeAt(int64_t seconds);
