// Where the platform layer reports what goes wrong beneath the program (a
// shader the driver refuses). The program hands in its own log; until then
// nothing is written.
#pragma once

typedef int (*PlatformLogFunction)(const char* text);
void SetPlatformLog(PlatformLogFunction log);
// Formats one line (at most 255 characters) and hands it to the log.
void PlatformLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
