// Requests of a later copy arrive over the instance link and are answered
// with the result code and its text.
#include <atomic>
#include <string>
#include <thread>

#include "platform/instance_link.h"
#include "test_support/temp_folder.h"
#include "window_fixture.h"

using InstanceRequestTest = WindowTest;

// The request goes out from a second thread, because its answer comes only when this thread polls
// the link. The flag is set after both results are written, and the join comes before they are
// read.
static std::string Ask(const std::string& request) {
  std::atomic<bool> done{false};
  char answer[128] = "";
  int answered = 0;
  std::thread later([&] {
    answered = SendToRunningCopy(request.c_str(), answer, sizeof answer);
    done = true;
  });
  while (!done) PollInstanceLink(HandleInstanceRequest);
  later.join();
  return answered ? answer : "(no answer)";
}

TEST_F(InstanceRequestTest, AnswersOfTheRunningCopy) {
  TempProgramFolder folder;
  ASSERT_EQ(StartInstanceLink(), 1);
  struct {
    const char* Request;
    int GameStateNow;
    const char* Answer;
  } cases[] = {
      {"file 1 race.spr", 1, "3 KVO is not in the entry screen"},
      {"file 2 online.mpr", 1, "3 KVO is not in the entry screen"},
      {"file 1 race.spr", 3, "2 KVO is already playing a replay"},
      {"file 3", 1, "0"},
      {"file 4", 1, "0"},
      {"file 9 x.spr", 1, "0 Could not process message"},
      {"file 1race.spr", 1, "0 Could not process message"},
      {"something else", 1, "0 Could not process message"},
  };
  // The state must be set before each request: "file 1 race.spr" is answered 3 in state 1 but 2 in
  // state 3. Kinds 3 and 4 carry no name and get a bare 0, while a malformed request gets 0
  // followed by a text.
  for (auto& c : cases) {
    GameState = c.GameStateNow;
    EXPECT_EQ(Ask(c.Request), c.Answer) << c.Request;
  }
  GameState = 1;
  EXPECT_EQ(ExitState, 0);
  // Comes last because it sets ExitState; the check before it shows that the file requests left it
  // at 0.
  EXPECT_EQ(Ask("stop"), "1");
  EXPECT_EQ(ExitState, 1);
  StopInstanceLink();
}

// A name that came from another process is refused before anything opens it.
TEST(HandedName, OnlyPlainNamesOfAtMost63Characters) {
  // The buffer has 64 characters including the terminator, so 63 letters are the longest name that
  // is accepted.
  struct {
    std::string Name;
    int Readable;
  } cases[] = {{"race.spr", 1},          {std::string(63, 'a'), 1}, {std::string(64, 'a'), 0},
               {"../cfg.txt", 0},        {"sub/x.spr", 0},          {"sub\\x.spr", 0},
               {"", 0},                  {"tab\there", 0},           {"..", 0}};
  for (auto& c : cases) {
    char name[64] = "unchanged";
    EXPECT_EQ(ReadHandedName(c.Name.c_str(), name), c.Readable) << c.Name;
    if (c.Readable) {
      EXPECT_EQ(std::string(name), c.Name);
    }
  }
}
