/*
 * Appends single lines to a text log and shows error boxes. WriteDebugLog writes whatever
 * DebugLogOn says; only ShowErrorBox looks at that switch before logging.
 */
#include "frame/debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "frame/text_helpers.h"
#include "platform/files.h"
#include "platform/message_box.h"

int DebugLogOn = 0;
char DebugLogName[260] = "";
void* ErrorBoxOwner = nullptr;

void ResetDebugLog() {
  DebugLogOn = 1;
  // Only the default log is deleted; a file named in DebugLogName keeps its earlier lines.
  DeleteFileA("deb.log");
}

void LogVersion() { WriteDebugLog("KVO : 0.5V2"); }

int WriteDebugLog(const char* text) {
  char line[128];
  StripColourCodes(line, text ? text : "", sizeof line);
  FILE* f = OpenFile(DebugLogName[0] ? DebugLogName : "deb.log", "a");
  if (!f) return 0;
  fputs(line, f);
  fputc('\n', f);
  fclose(f);
  return 1;
}

int WriteDebugLogF(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters and still terminated.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return WriteDebugLog(text);
}

void ShowErrorBox(const char* text) {
  if (DebugLogOn == 1) WriteDebugLog(text);
  MessageBoxA(ErrorBoxOwner, text, "", MB_OK | MB_ICONERROR);
}
