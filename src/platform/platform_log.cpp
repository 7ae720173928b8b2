/*
 * Formats printf-style messages into a fixed buffer for the installed log, and drops them while
 * none is set.
 */
#include "platform/platform_log.h"

#include <cstdarg>
#include <cstdio>

static PlatformLogFunction Log = nullptr;

void SetPlatformLog(PlatformLogFunction log) { Log = log; }

void PlatformLogF(const char* format, ...) {
  if (!Log) return;
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Log(line);
}
