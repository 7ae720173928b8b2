/*
 * Checks the text that WriteDebugLog appends to a file, and which file that is, by reading the
 * logs back from a temporary program folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/debug_log.h"
#include "test_support/temp_folder.h"

static std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DebugLog, CutsAt127AndConvertsMarkup) {
  TempProgramFolder folder;
  DebugLogName[0] = 0;
  std::string longText(200, 'x');
  WriteDebugLog(longText.c_str());
  // ^1 disappears, ^8 turns into ^L, and a doubled ^^ stays as it is.
  WriteDebugLog("a^1b^8c^^d");
  EXPECT_EQ(ReadAll(folder.Path() + "/deb.log"), std::string(127, 'x') + "\nab^Lc^^d\n");
}

TEST(DebugLog, LogOptionTargetAndReset) {
  TempProgramFolder folder;
  WriteDebugLog("old");
  snprintf(DebugLogName, sizeof DebugLogName, "%s", "other.log");
  ResetDebugLog();  // deletes deb.log, never the named file
  WriteDebugLog("new");
  EXPECT_EQ(ReadAll(folder.Path() + "/deb.log"), "");
  EXPECT_EQ(ReadAll(folder.Path() + "/other.log"), "new\n");
  // The name is global, so it is cleared for later tests.
  DebugLogName[0] = 0;
}
