// The multiplayer menu as a user meets it from the entry screen: its rows,
// the user search, the window while connecting, and the wait for running
// connection attempts when leaving.
#include <gtest/gtest.h>
#include <SDL.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connect_slots.h"
#include "screens/multi_screen.h"
#include "frontend/front_end_steps.h"
#include "test_support/last_message.h"
#include "test_support/program_driver.h"

namespace {

// Gives three results: -1 when the program can't start, which callers turn into a skip; 0 when it
// starts but a menu step fails, which callers treat as a failure; nonzero once the multiplayer
// menu shows its window row. Callers must test for below zero first, since -1 would also pass as
// true.
int OpenMenu(ProgramDriver& program, const char* cfg) {
  program.Folder.Write("cfg.txt", cfg);
  if (!program.Start()) return -1;
  if (!RunToMenu(program)) return 0;
  return Press(program, "Multiplayer") && RunUntilShown(program, "Window while connecting :", 10);
}

// A listener on 127.0.0.1 that never accepts, its queue filled, so that
// further connection attempts hang until they are given up.
struct FullListener {
  int Listen = -1;
  // Stays 0 when bind or listen fails, so a test can tell by asserting a port above 0.
  int Port = 0;
  std::vector<int> Fillers;
  FullListener() {
    Listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still zero here, so the system picks a free one and no fixed port
    // can clash.
    if (bind(Listen, (sockaddr*)&a, sizeof a) != 0 || listen(Listen, 0) != 0) return;
    socklen_t n = sizeof a;
    // Reads the chosen port back into the same address, which the fillers below then connect to.
    getsockname(Listen, (sockaddr*)&a, &n);
    Port = ntohs(a.sin_port);
    for (int i = 0; i < 4; ++i) {
      // Non-blocking, because a connect that finds the queue full would otherwise stall the test
      // itself. The result of connect is ignored: an attempt still in progress serves as well as a
      // finished one.
      int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(s, (sockaddr*)&a, sizeof a);
      Fillers.push_back(s);
    }
  }
  ~FullListener() {
    for (int s : Fillers) close(s);
    if (Listen >= 0) close(Listen);
  }
};

}  // namespace

TEST(MultiScreen, RowsAndTheUserSearch) {
  ProgramDriver program(1);
  // Zero and below part ways here: -1 skips the test, 0 fails it with the log.
  const int open = OpenMenu(program, "KVO First Run 0\nEditor Options 4\nWindowed Link 0\n");
  if (open < 0) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(open) << program.Log();
  for (const char* row : {"Multiplayer", "Display list of games", "Join specific game", "Start new game",
                          "Find user online", "back"})
    EXPECT_TRUE(ShowsText(row)) << row;
  Snapshot(program, "multiplayer.png");

  // Two letters are no user name; three are kept for the next search.
  ASSERT_TRUE(Press(program, "Find user online"));
  ASSERT_TRUE(ShowsText("Enter user name to find"));
  TypeIntoEntry(program, "ab");
  EXPECT_TRUE(ShowsText("You must enter a valid user name"));
  ASSERT_TRUE(Press(program, "OK"));
  // The refused name must not have reached the stored setting, which the next search overwrites
  // with "abc".
  EXPECT_STRNE(Config::FindUser, "ab");
  ASSERT_TRUE(Press(program, "Find user online"));
  TypeIntoEntry(program, "abc");
  EXPECT_STREQ(Config::FindUser, "abc");

  ASSERT_TRUE(Press(program, "back"));
  EXPECT_TRUE(RunToMenu(program, 5)) << "back at the entry screen";
}

TEST(MultiScreen, LeavingWaitsForTheConnectionAttempts) {
  // Declared before the program so that it is destroyed after it; the queue stays full for as long
  // as the program runs.
  FullListener listener;
  ASSERT_GT(listener.Port, 0);
  ProgramDriver program(1);
  const int open = OpenMenu(program, "KVO First Run 0\nEditor Options 4\n");
  if (open < 0) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(open) << program.Log();
  const std::string port = std::to_string(listener.Port);
  ASSERT_TRUE(StartClientConnect(0, "127.0.0.1", port.c_str(), 1, 0, 0));
  ASSERT_TRUE(StartClientConnect(1, "127.0.0.1", port.c_str(), 2, 0, 0));
  program.Frames(3, 20);
  // Without a running attempt the menu would have nothing to wait for and the checks below would
  // prove nothing.
  ASSERT_EQ(ConnectSlots[0].State.load(), SLOT_RUNNING) << "the attempt hangs on the full queue";
  ASSERT_TRUE(Press(program, "back"));
  program.Frames(3, 20);
  EXPECT_TRUE(ShowsText("Closing 2 connects"));
  EXPECT_FALSE(ShowsText("Join specific game"));
  // Cancelling one of two attempts must bring the count from 2 to 1, with the singular wording.
  // The text is polled for up to 50 frames, as the attempt need not end at once.
  CancelClientConnect(0);
  for (int i = 0; i < 50 && !ShowsText("Closing 1 connect"); ++i) program.Frames(1, 20);
  EXPECT_TRUE(ShowsText("Closing 1 connect"));
  CancelClientConnect(1);
  EXPECT_TRUE(RunToMenu(program, 50)) << "the menu closes once no attempt runs";
}

TEST(MultiScreen, ADedicatedHostShowsOnlyTheWindowRowAndBack) {
  ProgramDriver program(1);
  const int open = OpenMenu(program, "KVO First Run 0\nEditor Options 4\n");
  if (open < 0) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(open) << program.Log();
  // Set with the menu already open, so the frames after it must redraw the rows for the new mode.
  DedicatedMode = 1;
  program.Frames(2, 20);
  EXPECT_TRUE(ShowsText("Multiplayer"));
  EXPECT_TRUE(ShowsText("Window while connecting :"));
  EXPECT_TRUE(ShowsText("back"));
  EXPECT_FALSE(ShowsText("Join specific game"));
  EXPECT_FALSE(ShowsText("Start new game"));
  // The flag is global and would carry over into later tests. The checks above are EXPECTs, which
  // carry on after a failure, so this reset is still reached.
  DedicatedMode = 0;
}

TEST(MultiScreen, AWindowWhileConnectingOnlyWhenAsked) {
  for (int link : {1, 0}) {
    SCOPED_TRACE(link);
    ProgramDriver program(1);
    const std::string cfg = "KVO First Run 0\nEditor Options 4\nStart Windowed 0\nWindowed Link " + std::to_string(link) + "\n";
    const int open = OpenMenu(program, cfg.c_str());
    if (open < 0) GTEST_SKIP() << "no generated data or no display: " << program.Log();
    ASSERT_TRUE(open) << program.Log();
    // The baseline for the loop below: a window already there at the start would be counted as one
    // opened by connecting.
    ASSERT_EQ(StartWindowed, 0);
    // A configuration of another version starts with the row on: set it as the row would.
    Config::WindowedLink = link;
    // Until the join screen exists the menu is back at once: the window is
    // there for a frame, then full screen is asked for again.
    ASSERT_TRUE(program.ClickText("Join specific game"));
    // Gathers the flag over five single frames. With link 1 it may be up for just one of them, so
    // a look at the end alone would read 0.
    int windowed = 0;
    for (int i = 0; i < 5; ++i) {
      program.Frames(1, 20);
      windowed |= StartWindowed;
    }
    EXPECT_EQ(windowed, link) << "a window while connecting";
    EXPECT_EQ(StartWindowed, 0) << "back at the menu, full screen again";
  }
}

TEST(MultiScreen, AJoinStartLandsOnItAgainAfterLeaving) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nWindowed Link 0\n");
  if (!program.Start("/join=Some Host")) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunUntilShown(program, "Join specific game")) << program.Log();
  EXPECT_FALSE(ShowsText("Single player")) << "no entry-screen menu under it";
  ASSERT_TRUE(Press(program, "back"));
  program.Frames(3, 20);
  EXPECT_TRUE(ShowsText("Join specific game")) << "a guest started from the command line lands here again";
  EXPECT_FALSE(ShowsText("Single player"));
  // Put back last, since this global outlives the program driver and the checks above depend on
  // the join start.
  StartMode = 1;
}
