// Requests of a later copy of the program, arriving over the instance link in
// place of a window message: "file <kind>" (a setup or layout was copied in)
// or "file <kind> <name>" (play that replay), and "stop" (the kill start).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/main_window.h"
#include "platform/paths.h"
#include "platform/window.h"

enum { REQUEST_NAME_MAX = 63 };

static const char* AnswerText(int code) {
  switch (code) {
    case 1: return "";
    case 2: return "KVO is already playing a replay";
    case 3: return "KVO is not in the entry screen";
    case 4: return "Atom error";
    default: return "Could not process message";
  }
}

int ReadHandedName(const char* text, char name[64]) {
  if (strlen(text) > REQUEST_NAME_MAX || !IsPlainFileName(text)) return 0;
  snprintf(name, REQUEST_NAME_MAX + 1, "%s", text);
  return 1;
}

void HandleInstanceRequest(const char* request, char* answer, int answerSize) {
  int code = 0;
  if (strcmp(request, "stop") == 0) {
    BeginExit();
    code = 1;
  } else if (strncmp(request, "file ", 5) == 0 && request[5] >= '1' && request[5] <= '4' &&
             (request[6] == 0 || request[6] == ' ')) {
    int kind = request[5] - '0';
    // The name came from another process: a plain file name of at most 63
    // characters, or the request cannot be read.
    char name[REQUEST_NAME_MAX + 1];
    int readable = ReadHandedName(request[6] ? request + 7 : "", name);
    code = (int)MainWindowProc(MainWindow, WM_APP, (uintptr_t)kind, readable ? (intptr_t)name : 0);
    if (kind >= 3) {
      snprintf(answer, (size_t)answerSize, "0");  // the lists were refreshed; nothing to report
      return;
    }
  }
  if (code == 1) PlatformRaiseWindow();
  const char* text = AnswerText(code);
  snprintf(answer, (size_t)answerSize, text[0] ? "%d %s" : "%d", code, text);
}
