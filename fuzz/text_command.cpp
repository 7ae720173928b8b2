// Feeds arbitrary lines to the command interpreter, as typed lines, script
// lines and lines from outside, with a script file of the same bytes. Starting
// programs is stubbed (and must never happen for lines from outside); exit
// requests are undone after each input.
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/globals.h"
#include "frame/text_commands.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

static uint32_t Now = 100000;
static int FromOutside = 0;

static int NoStart(char* const* argv) {
  FUZZ_CHECK(!FromOutside && !CommandFromOutside());
  FUZZ_CHECK(argv && argv[0]);
  return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int ready = 0;
  if (!ready) {
    static const char* const names[] = {"data/script/f.kvo", "data/script", "data"};
    MakeFuzzProgramFolder("kvo_text_command", names, 3);
    CreateDirectoryA("data");
    CreateDirectoryA("data\\script");
    InitTextPalette();
    SetTestClock([] { return Now += 97; }, nullptr);
    StartProgram = NoStart;
    ready = 1;
  }
  if (size == 0) return 0;
  WriteFuzzInput("data\\script\\f.kvo", data + 1, size - 1);
  int mode = data[0] % 3;
  int flags = mode == 0 ? 0 : mode == 1 ? COMMAND_FROM_SCRIPT : COMMAND_FROM_OUTSIDE;
  FromOutside = flags & COMMAND_FROM_OUTSIDE;
  std::string text((const char*)data + 1, size - 1);
  size_t start = 0;
  for (int lines = 0; start <= text.size() && lines < 64; ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.size() > 200) line.resize(200);
    line = line.c_str();  // up to the first zero byte
    ExecuteTextCommand(nullptr, line.c_str(), flags);
    FUZZ_CHECK(ScriptDepth == 0);
    FUZZ_CHECK(strlen(CommandReplyBuffer) < sizeof CommandReplyBuffer);
    start = end + 1;
  }
  ExitState = 0;
  QuitFlag = 0;
  return 0;
}
