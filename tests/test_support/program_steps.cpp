/*
 * Waits and clicks for front-end tests, built on single 20 ms passes of the driver. The waits look
 * before each pass, so a text already showing costs no frame, and they give up early when the
 * program has no screen left.
 */
#include "test_support/program_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screens/entry_screen.h"

int RunUntilShown(ProgramDriver& program, const char* text, int limit) {
  for (int i = 0; i < limit && program.Top; ++i) {
    if (program.Shows(text)) return 1;
    program.Frames(1, 20);
  }
  return 0;
}

int RunToMenu(ProgramDriver& program, int limit) {
  for (int i = 0; i < limit && program.Top; ++i) {
    if (TheEntryScreen && program.Top == &TheEntryScreen->Head && program.Shows("Single player")) return 1;
    program.Frames(1, 20);
  }
  return 0;
}

int Press(ProgramDriver& program, const char* text, int right) {
  if (!program.ClickText(text, right)) return 0;
  program.Frames(2, 20);
  return 1;
}

void Snapshot(ProgramDriver& program, const char* name) {
  const char* shots = getenv("KIVORA_SHOTS");
  // An empty KIVORA_SHOTS counts as unset.
  const std::string folder = shots && *shots ? std::string(shots) : program.Folder.Path();
  EXPECT_TRUE(program.SaveBackBuffer(folder + "/" + name)) << name;
}
