// Command scripts "data\script\%s.kvo": one command a line, run to the end
// within the call, scripts inside scripts up to a depth of 16.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/text_commands.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

// Lines run since the outermost script began; a script that runs itself
// several times a level would otherwise run without end in practice.
static int LinesRun = 0;
static int LinesStopped = 0;

static void ScriptMessage(const char* text) { AddMessage(text, &LightRed, -1); }

// Copies one line (from p, up to its line feed) as a command; returns 0 when
// it is too long.
static int ReadScriptLine(const char*& p, char* line) {
  while (*p == ' ' || *p == '\t') ++p;
  int n = 0;
  if (*p != '/') line[n++] = '/';
  while (*p && *p != '\n') {
    if (*p == '\r' && (p[1] == '\n' || !p[1])) {
      ++p;
      continue;
    }
    if (n >= ScriptLineSize - 1) return 0;
    line[n++] = *p++;
  }
  if (*p == '\n') ++p;
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\r' || line[n - 1] == '\t')) --n;
  line[n] = 0;
  return 1;
}

void RunScript(const char* name) {
  if (ScriptDepth >= ScriptDepthLimit) {
    ScriptMessage("Too many scripts");
    return;
  }
  char path[64];
  snprintf(path, sizeof path, "data\\script\\%.40s.kvo", name);
  FILE* f = OpenFile(path, "rb");
  if (!f) return;
  char* text = (char*)malloc(ScriptSizeLimit + 2);
  size_t size = text ? fread(text, 1, ScriptSizeLimit + 1, f) : 0;
  fclose(f);
  if (!text) return;
  if (size > ScriptSizeLimit) {
    ScriptMessage("Script is too long");
    free(text);
    return;
  }
  if (size == 0) {
    ScriptMessage("Script is empty");
    free(text);
    return;
  }
  text[size] = 0;
  if (ScriptDepth == 0) LinesRun = LinesStopped = 0;
  ++ScriptDepth;
  const char* p = text;
  char line[ScriptLineSize + 1];
  char message[CommandReplySize + 96];
  for (int number = 1; *p && !LinesStopped; ++number) {
    if (!ReadScriptLine(p, line)) {
      snprintf(message, sizeof message, "%s : line %d is too long", name, number);
      ScriptMessage(message);
      break;
    }
    if (strlen(line) >= 2 && line[1] == '/') continue;
    if (++LinesRun > ScriptLinesPerCommand) {
      LinesStopped = 1;
      snprintf(message, sizeof message, "%s : line %d - %s", name, number, "Too many script lines");
      ScriptMessage(message);
      break;
    }
    CommandReplyBuffer[0] = 0;
    ExecuteTextCommand(nullptr, line, COMMAND_FROM_SCRIPT);
    if (CommandReplyBuffer[0]) {
      snprintf(message, sizeof message, "%s : line %d - %s", name, number, CommandReplyBuffer);
      ScriptMessage(message);
    }
  }
  free(text);
  --ScriptDepth;
}
