// Feeds arbitrary text to the command-line parser and the reader of requests
// that arrive from another copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/command_line.h"
#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/start_argument.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    // Options that name files look below a folder that does not exist.
    SetProgramFolder("/nonexistent/kivora_fuzz");
    ready = true;
  }
  std::string text((const char*)data, size);
  text = text.substr(0, text.find('\0'));
  SetConfigDefaults();
  StartMode = 1;
  ParseCommandLine(text.c_str());
  int kind = 0;
  char name[64];
  if (ParseFileRequest(text.c_str(), &kind, name, sizeof name) && !IsPlainFileName(name) &&
      kind <= FILE_REQUEST_MPR)
    __builtin_trap();
  return 0;
}
