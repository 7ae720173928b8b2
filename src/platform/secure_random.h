// Unpredictable values from the operating system (password challenges), and
// the wall clock as a Windows file time (ban records).
#pragma once
#include <cstdint>

// 32 bits from the system's random source; 0 when it cannot give them (the
// value is then mixed from the clock and the process, never constant).
uint32_t SecureRandom32();

// 100-ns units since 1601-01-01 UTC from the system clock.
uint64_t SystemFileTime();
// Tests move the clock: while set, SystemFileTime returns its value.
extern uint64_t (*FileTimeHook)();
