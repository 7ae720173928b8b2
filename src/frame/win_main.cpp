#include "frame/win_main.h"

#include <string>

#include "frame/debug_log.h"

int RunProgram(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return WinMain(nullptr, nullptr, line.c_str(), 1);
}

int WinMain(void*, void*, const char*, int) {
  ResetDebugLog();
  LogVersion();
  WriteDebugLog("EXIT");
  return 0;
}
