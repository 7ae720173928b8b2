/*
 * Counts each message, keeps the latest cut to 127 characters, and logs it.
 */
#include "physics/message_line_stand_in.h"

#include <cstdio>

#include "frame/debug_log.h"

int StandInMessageCount = 0;
char StandInLastMessage[128] = {};

void AddErrorMessage(const char* text) {
  ++StandInMessageCount;
  snprintf(StandInLastMessage, sizeof StandInLastMessage, "%s", text);
  WriteDebugLog(text);
}
