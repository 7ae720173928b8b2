// The real join between two processes on 127.0.0.1: a host on a venue with
// a password and a welcome text, a guest with no track that loads the host's
// through the join states, takes the host's player and car, runs the steps
// with it, and leaves; the host removes it and is ready for the next one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/guest_join.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/network_frame.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "platform/clock.h"
#include "platform/net_sockets.h"
#include "platform/paths.h"
#include "race/race.h"
#include "ui/message_lines.h"
#include "world/world.h"

namespace {

// Forks a host and a guest, since the network state is global and one process can be only one
// side. Each child runs its side with the real network code, sums up what it saw in one line of
// text and writes that to a pipe; the parent compares the two lines. The guest can't get through
// until the host listens, so it retries, and the host runs until it has seen the guest come and go
// or its time is up. Both children share one temporary folder, removed at the end.
const char* const Venue = "Gravenmoor";

// The game folder's data seen through links, with a "data/misc" of its own
// (the join removes the race options file there).
std::string LinkedGameFolder() {
  // mkdtemp writes the final name into this array, so it can't be a string literal.
  char pattern[] = "/tmp/kivora_join_XXXXXX";
  const std::string root = mkdtemp(pattern);
  mkdir((root + "/data").c_str(), 0755);
  mkdir((root + "/data/misc").c_str(), 0755);
  const std::string data = std::string(KIVORA_GAME_DIR) + "/data";
  if (DIR* d = opendir(data.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // "misc" is left out because root has a real one: through a link, a removal there would
      // reach the game's own data.
      if (name == "." || name == ".." || name == "misc") continue;
      if (symlink((data + "/" + name).c_str(), (root + "/data/" + name).c_str()) != 0) break;
    }
    closedir(d);
  }
  return root;
}

std::string Lines() {
  std::string all;
  for (const MessageLine& m : ShownMessages)
    if (m.Text[0]) all += std::string(" / ") + m.Text;
  return all;
}

uint32_t Last = 0;
void Tick() {
  const uint32_t now = TimeGetTime();
  // Unsigned subtraction stays right when the millisecond counter wraps: from FFFFFFF0 to 10 (hex)
  // is 32.
  GameTime += now - Last;
  Last = now;
}

// The clocks come first, because the steps due follow from them. With a net time of 1000 and a
// delay of 100, steps run until the step clock reaches 900, and none run while a connection has
// not started. The signed difference keeps the comparison right when the clock wraps.
void Frame() {
  Tick();
  UpdateNetTime();
  NetworkFrameStart(0);
  while ((int32_t)(NetStepClock - (NetTime - (uint32_t)NetDelay)) < 0 && AllConnsStarted()) ProcessIncoming();
  NetworkFrameEnd();
  Sleep(2);
}

int Port() {
  // Port 0 has the system pick an unused port; its number is read before closing, and the host
  // then listens there itself.
  const int s = TcpListen(NetAddress{IPv4Loopback, 0}, 1);
  NetAddress at{};
  SocketLocalAddress(s, &at);
  SocketClose(s);
  return at.Port;
}

// The host: its venue, its player with a car, a password and a welcome
// text; it runs until its guest came and went.
std::string RunHost(int port) {
  std::snprintf(Config::GamePort, sizeof Config::GamePort, "%d", port);
  std::snprintf(Config::GamePass, sizeof Config::GamePass, "pw");
  std::snprintf(WelcomeText, sizeof WelcomeText, "Be kind on the first lap");
  Config::MaxConns = 4;
  CurrentWorld = new World;
  if (!CurrentWorld->StartLoad(Venue, "", 0, 0, 2, 1, 0)) return "no venue";
  while (!CurrentWorld->LoadStep()) {
  }
  // The loop above ends on a failed load too, and this flag tells the two endings apart.
  if (CurrentWorld->LoadFailed) return "venue failed";
  OnlineMode = ONLINE_HOST;
  if (!InitNetwork(1)) return "no server";
  InitGameSession(1, 0);
  CurrentRace = new Race;
  Connections[0].UCID = (uint8_t)NewPlayerId();
  std::snprintf(Connections[0].Name, 24, "Host");
  PlayerInfo info{};
  std::snprintf(info.Name, sizeof info.Name, "Host Driver");
  info.PlayerId = (uint8_t)NewPlayerId();
  RacePlayer* slot = CurrentRace->AddPlayer(info);
  if (!slot) return "no player";
  std::snprintf(slot->Choice.CarName, sizeof slot->Choice.CarName, "XFG");
  // Without this the first Tick would add all the time since a clock value of 0.
  Last = TimeGetTime();
  const uint32_t giveUp = Last + 60000;
  int joined = 0;
  while ((int32_t)(TimeGetTime() - giveUp) < 0) {
    Frame();
    // Remembered, because one connection is also how the host begins: a count of 1 means that the
    // guest left only after it has been 2.
    if (ConnectionCount == 2) joined = 1;
    if (joined && ConnectionCount == 1) break;
  }
  char line[160];
  std::snprintf(line, sizeof line, "joined %d connections %d state %d entries %d joiners %d", joined, ConnectionCount, JoinState,
                (int)IPClientCount, JoinerCount);
  // The screen messages are added only when the guest did not come and go, so a good run gives a
  // fixed line to compare.
  const std::string result = line + (joined && ConnectionCount == 1 ? std::string() : Lines());
  CloseNetwork();
  return result;
}

std::string RunGuest(int port, const char* password) {
  char portText[8];
  std::snprintf(portText, sizeof portText, "%d", port);
  std::snprintf(Config::PlyName, sizeof Config::PlyName, "Guest");
  Last = TimeGetTime();
  const uint32_t start = Last;
  // Up to 21 attempts, 200 ms apart, as the host may still be loading its track and not listening
  // yet. Only a failed connect is repeated; another error ends the guest at once with its text.
  for (int tries = 0;; ++tries) {
    if (!StartJoin("127.0.0.1", portText, password)) return "refused locally";
    uint32_t trackAt = 0;
    while (JoinFrame(TimeGetTime())) {
      Tick();
      if (!trackAt && Join.State == 16) trackAt = TimeGetTime();
      Sleep(1);
    }
    if (Join.Done) break;
    if (tries == 20 || std::string(Join.Error) != "Could not connect to host") return std::string("join failed: ") + Join.Error;
    Sleep(200);
  }
  // Counted from the first attempt, so the pauses between attempts are part of it.
  const uint32_t took = TimeGetTime() - start;
  char line[400];
  // Dashes and zeros stand for a missing world or race, so a join that went wrong still gives a
  // readable line.
  std::snprintf(line, sizeof line, "track %s %d %d welcome \"%s\" delayed %d player %s car %s own %d of %d",
                CurrentWorld ? CurrentWorld->TrackName : "-", CurrentWorld ? CurrentWorld->ConfigIndex : 0,
                CurrentWorld ? CurrentWorld->Reversed : 0, Join.Welcome[0], took >= 4000,
                CurrentRace && CurrentRace->SlotCount ? CurrentRace->Slots[0].Info.Name : "-",
                CurrentRace && CurrentRace->SlotCount ? CurrentRace->Slots[0].Choice.CarName : "-", OwnConnIndex, ConnectionCount);
  // A second of steps with the host, then away.
  const uint32_t run = TimeGetTime() + 1000;
  while ((int32_t)(TimeGetTime() - run) < 0 && !ExitRequest) Frame();
  // Taken before the leave, so the frames run below don't count towards the steps.
  const uint32_t steps = NetStepClock;
  RequestLeave();
  // The request needs frames to be carried out; closing at once could keep it from the host, which
  // waits to see its guest go.
  for (int i = 0; i < 20; ++i) Frame();
  CloseNetwork();
  return std::string(line) + (steps > 50 ? " stepped" : " no steps");
}

// The child works on its own copy of the globals, so neither side disturbs the other. The results
// are pid and fd; the returned string is always empty.
std::string RunInChild(const std::string& folder, const std::function<std::string()>& body, pid_t* pid, int* fd) {
  int pipes[2];
  if (pipe(pipes) != 0) return "";
  *pid = fork();
  if (*pid == 0) {
    close(pipes[0]);
    SetProgramFolder(folder);
    const std::string line = body();
    if (write(pipes[1], line.c_str(), line.size()) < 0) _exit(2);
    // _exit skips the exit handlers and the output buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(0);
  }
  // The parent must close its copy of the write end, or the read in Collect would never come to an
  // end.
  close(pipes[1]);
  *fd = pipes[0];
  return "";
}

// Reads until the child's end of the pipe closes and only then waits for the child; the other way
// round, a child with more text than the pipe holds would block for good. A signal or a nonzero
// exit status adds "(crashed)", which makes the comparison fail.
std::string Collect(pid_t pid, int fd) {
  std::string line;
  char buffer[512];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) line.append(buffer, (size_t)n);
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) line += " (crashed)";
  return line;
}

TEST(RealJoin, AGuestLoadsTheHostsTrackJoinsWithThePasswordAndLeavesCleanly) {
  const std::string folder = LinkedGameFolder();
  const int port = Port();
  pid_t host, guest;
  int hostFd, guestFd;
  RunInChild(folder, [&] { return RunHost(port); }, &host, &hostFd);
  Sleep(300);
  RunInChild(folder, [&] { return RunGuest(port, "pw"); }, &guest, &guestFd);
  // The guest comes first because the host's line is written only after the guest has gone.
  const std::string guestLine = Collect(guest, guestFd);
  const std::string hostLine = Collect(host, hostFd);
  // The 2 and 1 after the track name are values the host gave to StartLoad. The guest was started
  // with a port and a password alone, so they reached it through the join.
  EXPECT_EQ(guestLine,
            "track Gravenmoor 2 1 welcome \"Be kind on the first lap\" delayed 1 player Host Driver car XFG own 1 of 2 stepped");
  EXPECT_EQ(hostLine, "joined 1 connections 1 state 0 entries 0 joiners 0");
  // This removes the links themselves, not the game data they point to.
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
