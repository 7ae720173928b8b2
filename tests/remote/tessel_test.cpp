// The remote-control link against a controller of ours on 127.0.0.1: the
// initialisation and its password, the packet checks, answers, reliable
// delivery with its resends and drops, the report interval, the pause and
// single steps, the outputs it switches on, time-outs; and the link opened
// from the real program's command line.
#include "remote/tessel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "remote/telemetry_outputs.h"
#include "net/connection.h"
#include "race/votes.h"
#include "remote/tessel_link.h"
#include "frontend/front_end_steps.h"
#include "test_support/gl_drivers.h"
#include "test_support/last_message.h"
#include "test_support/leak_check.h"
#include "test_support/udp_peer.h"
#include "test_support/program_driver.h"
#include "test_support/race_program.h"
#include "world/free_view.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

namespace {

// Milliseconds handed to the program through SetTestClock. Real time does not move it, so resends
// and time-outs come without waiting. It is not set back between tests, so a test may count on
// differences only, not on the starting 1000.
uint32_t ClockNow = 1000;
uint32_t Now() { return ClockNow; }
void Advance(uint32_t ms) { ClockNow += ms; }

using Packet = std::vector<uint8_t>;

using Controller = UdpPeer;  // the controlling program

// An 8-byte packet: three id letters, a zero, then the value with its low byte first. Small("STP",
// 5) gives 'S' 'T' 'P' 0 5 0 0 0. The cast to unsigned before the shift keeps negative values well
// defined.
Packet Small(const char* id, int32_t v) {
  Packet p = {(uint8_t)id[0], (uint8_t)id[1], (uint8_t)id[2], 0};
  for (int i = 0; i < 4; ++i) p.push_back((uint8_t)((uint32_t)v >> (8 * i)));
  return p;
}

// The 24-byte initialisation: reply port in bytes 4 and 5 with the low byte first, one byte each
// for flags and interval, the password from byte 8. Flags or intervals above 255 would lose their
// upper bits, and a password of 16 characters leaves no ending zero.
Packet Init(int replyPort, int flags, int interval, const char* password = "") {
  Packet p(24, 0);
  memcpy(p.data(), "TSI", 3);
  p[4] = (uint8_t)replyPort, p[5] = (uint8_t)(replyPort >> 8), p[6] = (uint8_t)flags, p[7] = (uint8_t)interval;
  strncpy((char*)p.data() + 8, password, 16);
  return p;
}

// A packet of fewer than three bytes gives an empty id, so it matches nothing in Count instead of
// being read past its end.
std::string IdOf(const Packet& p) { return p.size() >= 3 ? std::string((const char*)p.data(), 3) : ""; }

int Count(const std::vector<Packet>& got, const char* id) {
  int n = 0;
  for (const Packet& p : got) n += IdOf(p) == id;
  return n;
}

// Each test starts with the link open and waiting (state 1), with no admin password, and reaches
// state 2 through an initialisation packet. The settings touched are globals, so TearDown puts
// back what the next test in the same process would otherwise inherit.
class TesselLinkTest : public ::testing::Test {
 protected:
  int LinkPort = 0;
  void SetUp() override {
    SetTestClock(Now, Advance);
    Config::GameAdmin[0] = 0;
    Config::GameIP[0] = 0;
    // A free port for the link.
    Controller probe;
    // The probe is bound only to learn a free port number. It has to let go before Initialise,
    // which binds the link to that same port.
    LinkPort = probe.Port;
    probe.Release();
    snprintf(TesselPort, sizeof TesselPort, "%d", LinkPort);
    ASSERT_TRUE(Tessel::Initialise());
    ASSERT_EQ(TesselState, 1);
  }
  void TearDown() override {
    Tessel::Shutdown();
    snprintf(TesselPort, sizeof TesselPort, "0");
    Config::GameAdmin[0] = 0;
    ClearTestClock();
  }
  // The 2 ms are real time, giving the datagram a chance to cross the loopback before the single
  // poll. The test clock stands still meanwhile, so no timer of the link comes closer.
  void Deliver(const Controller& c, const Packet& p) {
    c.SendTo(LinkPort, p);
    usleep(2000);
    Tessel::Poll();
  }
  // Reply port 0 sends the answers back to the sending socket. Whatever the connection itself
  // produces is taken here, so that later counts start from nothing.
  void Connect(const Controller& c, int flags, int interval = 0) {
    Deliver(c, Init(0, flags, interval));
    ASSERT_EQ(TesselState, 2);
    c.Take(5);
  }
};

}  // namespace

TEST_F(TesselLinkTest, TheInitialisationAndItsAnswers) {
  Controller c;
  // A packet id the link knows is still refused before the initialisation, and the state stays at
  // waiting.
  Deliver(c, Small("VER", 0));
  EXPECT_EQ(TesselState, 1);
  EXPECT_STREQ(LastMessageText(), "Tessel : packet received before TSI packet");
  Deliver(c, Init(0, 0, 0));
  ASSERT_EQ(TesselState, 2);
  EXPECT_EQ(std::string(LastMessageText()), "TesselInit : port 0");
  EXPECT_TRUE(c.Take(10).empty()) << "no state report until something changes";

  Deliver(c, Small("VER", 0));
  auto got = c.Take();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 20u);
  EXPECT_EQ(IdOf(got[0]), "VER");
  EXPECT_EQ(std::string((const char*)got[0].data() + 12, 6), "Kivora");
  EXPECT_EQ(got[0][18], 2) << "protocol version";

  Deliver(c, Small("GTH", 0));
  got = c.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], Small("RTP", 0)) << "no race: step 0";

  // A state change sends the state record once.
  const int options = Config::ScreenOptions;
  // Byte 4 carries the flag and byte 6 switches it on. The packet's flag numbers are not the bits
  // of ScreenOptions: 32 here sets 0x400 there, while the state record reports it as 32 again.
  Packet flag = Small("SFP", 0);
  flag[4] = 32, flag[6] = 1;
  Deliver(c, flag);
  EXPECT_TRUE(Config::ScreenOptions & 0x400);
  // The record may go out in the poll inside Deliver or in this one. The count of 1 below covers
  // both, so a record sent twice would fail.
  Tessel::Poll();
  got = c.Take();
  ASSERT_EQ(Count(got, "STA"), 1);
  EXPECT_EQ(got[0].size(), 28u);
  EXPECT_TRUE(got[0][8] & 32);
  Tessel::Poll();
  EXPECT_TRUE(c.Take(10).empty());
  // The options are global and outlive the test.
  Config::ScreenOptions = options;

  // With a reply port the answers go there.
  Controller other;
  // A second initialisation is accepted while connected and replaces the reply port. Requests
  // still leave from the first socket and only the answers move to the other one.
  Deliver(c, Init(other.Port, 0, 0));
  c.Take(5);
  other.Take(5);
  Deliver(c, Small("VER", 0));
  EXPECT_TRUE(c.Take(10).empty());
  EXPECT_EQ(other.Take().size(), 1u);
}

TEST_F(TesselLinkTest, PasswordAndSenderAreChecked) {
  // The password is set after SetUp has opened the link, so it has to be compared when the
  // initialisation arrives, not remembered from Initialise.
  snprintf(Config::GameAdmin, sizeof Config::GameAdmin, "Secret");
  Controller c, intruder("127.0.0.2");
  ASSERT_GT(intruder.Port, 0);
  Deliver(c, Init(0, 0, 0, "wrong"));
  EXPECT_EQ(TesselState, 1);
  EXPECT_STREQ(LastMessageText(), "Tessel : Admin password does not match");
  Deliver(c, Init(0, 0, 0, "SECRET"));
  ASSERT_EQ(TesselState, 2) << "the password ignores case";
  // A wrong password leaves the link as it is; another address is refused.
  Deliver(intruder, Init(0, 0, 0, "guess"));
  EXPECT_EQ(TesselState, 2);
  Deliver(intruder, Small("VER", 0));
  EXPECT_STREQ(LastMessageText(), "Tessel : packet from unauthorised IP address");
  EXPECT_TRUE(intruder.Take(10).empty());
  c.Take(5);
  Deliver(c, Small("VER", 0));
  EXPECT_EQ(c.Take().size(), 1u) << "the controller is still served";
}

TEST_F(TesselLinkTest, BadPacketsAreNamedUnlessQuiet) {
  Controller c;
  Connect(c, 0);
  // This packet has the length of an initialisation but a foreign id, so it must be named by its
  // size rather than taken as a TSI packet.
  Packet tsiLength(24, 0);
  memcpy(tsiLength.data(), "XYZ", 3);
  const struct {
    Packet P;
    const char* Message;
  } cases[] = {
      {tsiLength, "Unknown packet (24 bytes)"},
      {Packet(13, 0), "Unknown packet (13 bytes)"},
      {Small("ZZZ", 0), "Unknown TesselPack"},
      {Small("ACK", 77), "Tessel : ACK for unknown packet"},
      {Packet(68, 'a'), "Unknown TesselPack"},
  };
  for (const auto& k : cases) {
    Packet p = k.P;
    // The 68-byte case becomes an MST packet whose 64 text bytes are all 'a'. With no ending zero
    // in it the text is refused instead of being run as a typed line.
    if (p.size() == 68) memcpy(p.data(), "MST\0", 4);
    Deliver(c, p);
    EXPECT_STREQ(LastMessageText(), p.size() == 68 ? "Invalid MST packet" : k.Message);
  }
  Packet noZero = Small("VER", 0);
  noZero[3] = 'X';
  // A known last message is put in place first: if it is still the last one afterwards, the
  // ignored packet said nothing.
  AddMessage("marker", &TextPalette.White, -1);
  Deliver(c, noZero);
  EXPECT_STREQ(LastMessageText(), "marker") << "a fourth byte not 0 is ignored";
  // Connecting again switches to quiet. The connection itself is still announced, so that
  // announcement has to remain the last message after the unknown packet.
  Connect(c, TESSEL_QUIET);
  Deliver(c, Small("ZZZ", 0));
  EXPECT_STREQ(LastMessageText(), "TesselInit : port 0") << "quiet";
}

TEST_F(TesselLinkTest, ReliablePacketsAreResentUntilAcknowledgedOrDropped) {
  Controller c;
  Connect(c, TESSEL_RELIABLE | TESSEL_REPORTS);
  // Bytes 6 and 7 are left free for the sequence number, which the received copy carries there
  // with the low byte first.
  uint8_t p[8] = {'C', 'L', 'R', 0};
  Tessel::SendReliable(p, 8);
  auto got = c.Take();
  ASSERT_EQ(got.size(), 1u);
  const int sequence = got[0][6] | got[0][7] << 8;
  EXPECT_GT(sequence, 0);
  // Sent at 0, 4, 8 ... s: the 16th transmission is the last.
  int sent = 1;
  // Transmissions at 0, 4, ... 60 s make 16. The loop runs on to 80 s, so a 17th at 64 s or later
  // would be counted.
  for (int t = 0; t < 80; ++t) {
    Advance(1000);
    Tessel::Poll();
    sent += Count(c.Take(2), "CLR");
    Deliver(c, Small("NLP", 0));  // keeps the link alive
    // The poll inside Deliver runs at the same clock time as the one before it, so no further
    // resend falls due there and none is thrown away uncounted.
    c.Take(2);
  }
  EXPECT_EQ(sent, 16);
  EXPECT_EQ(QueuedPacketCount(), 0);
  EXPECT_NE(std::string(LastMessageText()).find("discarding unacknowledged packet"), std::string::npos);

  // An acknowledgement takes a packet off the queue.
  Tessel::SendReliable(p, 8);
  got = c.Take();
  ASSERT_EQ(QueuedPacketCount(), 1);
  // The value of an ACK is the sequence number of the packet it answers. A number not in the queue
  // only gives the message tested for 77 above.
  Deliver(c, Small("ACK", got[0][6] | got[0][7] << 8));
  EXPECT_EQ(QueuedPacketCount(), 0);

  // The 65th drops the oldest; the sequence after 65535 is 1.
  for (int i = 0; i < 65; ++i) Tessel::SendReliable(p, 8);
  EXPECT_EQ(QueuedPacketCount(), 64);
  c.Take(5);
  // The counter is put at the last 16-bit value, so the next packet shows the wrap. It goes to 1
  // and skips 0.
  Link.Sequence = 65535;
  Tessel::SendReliable(p, 8);  // a full queue drops its oldest (and says so)
  got = c.Take();
  // Dropping the oldest packet is also reported, so other packets may arrive beside this one. They
  // are picked out by id rather than by position.
  ASSERT_EQ(Count(got, "CLR"), 1);
  for (const Packet& g : got)
    if (IdOf(g) == "CLR") EXPECT_EQ(g[6] | g[7] << 8, 1);
  // A closing controller empties the queue and keeps the count.
  Deliver(c, Small("TSC", 0));
  EXPECT_EQ(TesselState, 1);
  EXPECT_EQ(QueuedPacketCount(), 0);
  EXPECT_EQ(Link.Sequence, 1);
}

TEST_F(TesselLinkTest, ReportIntervalKeepAliveAndTimeOut) {
  Controller c;
  Connect(c, TESSEL_REPORTS | TESSEL_KEEP_ALIVE, 1);
  Advance(1000);
  Tessel::Poll();
  EXPECT_EQ(Count(c.Take(), "NLP"), 1) << "the interval of the initialisation (1 s)";
  Deliver(c, Small("NLI", 50));
  // The interval is in milliseconds and requests below 100 are raised to 100. Ten steps of 100 ms
  // then give ten reports.
  EXPECT_EQ(Link.ReportInterval, 100);
  int reports = 0;
  for (int i = 0; i < 10; ++i) {
    Advance(100);
    Tessel::Poll();
    reports += Count(c.Take(2), "NLP");
  }
  EXPECT_EQ(reports, 10);
  // Zero is not raised to the minimum: it turns the regular reports off.
  Deliver(c, Small("NLI", 0));
  Advance(1000);
  Tessel::Poll();
  EXPECT_EQ(Count(c.Take(5), "NLP"), 0);

  // Together with the 1000 ms above, 21,001 ms have now passed since the controller's last packet.
  Advance(20001);
  Tessel::Poll();
  EXPECT_EQ(Count(c.Take(), "ACK"), 1) << "keep-alive after 20 s without a reply";
  // After 121,001 ms of silence the link gives up the controller but stays open and waits for the
  // next one.
  Advance(100000);
  Tessel::Poll();
  EXPECT_EQ(TesselState, 1);
  EXPECT_STREQ(LastMessageText(), "Tessel timeout : waiting for connection");
}

TEST_F(TesselLinkTest, PauseStepsAndOutputs) {
  Controller c;
  Connect(c, 0);
  PendingClockSteps = 0;
  Deliver(c, Small("STP", 5));
  EXPECT_EQ(PendingClockSteps, 0) << "not paused: nothing";
  Deliver(c, Small("TMS", 1));
  EXPECT_EQ(TimeStopped, 1);
  Deliver(c, Small("STP", 5));
  EXPECT_EQ(PendingClockSteps, 5);
  // Five steps are already pending, so this largest int also checks that the sum cannot overflow
  // past the limit. 100000 steps for 1,000 s make 10 ms a step.
  Deliver(c, Small("STP", 0x7FFFFFFF));
  EXPECT_EQ(PendingClockSteps, 100000) << "held to 1,000 s of game time";
  Deliver(c, Small("TMS", 0));
  EXPECT_EQ(TimeStopped, 0);
  PendingClockSteps = 0;

  Config::MovaraMode = 0;
  // One packet sets up the whole output: the address is the controller's own, the port is the
  // reply port given on connecting, and the requested 500 ends as a delay of 100. A value of 0
  // closes it again.
  Packet on = Small("SSP", 500);
  Deliver(c, on);
  EXPECT_STREQ(LastMessageText(), "Movara enabled");
  EXPECT_EQ(Config::MovaraDelay, 100);
  EXPECT_STREQ(Config::MovaraIP, "127.0.0.1");
  EXPECT_EQ(std::string(Config::MovaraPort), "0") << "the reply port";
  EXPECT_EQ(Config::MovaraMode, TELEMETRY_MODE_REMOTE);
  Deliver(c, Small("SSP", 0));
  EXPECT_STREQ(LastMessageText(), "Movara closed");
  EXPECT_EQ(Config::MovaraMode, 0);
  Config::MovaraDelay = 1;
  snprintf(Config::MovaraIP, 16, "0.0.0.0");
}

TEST(TesselProgram, TheCommandLineOpensTheLinkAndTheFrameServesIt) {
  Controller probe;
  const int port = probe.Port;
  probe.Release();
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\n");
  // A system library the start-up loads and lets go again keeps a block
  // the leak check can no longer name (as for the race tests).
  __lsan_disable();
  const int started = program.Start("/tessel=" + std::to_string(port));
  __lsan_enable();
  if (!started) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunToMenu(program)) << program.Log();
  ASSERT_EQ(TesselState, 1);
  Controller c;
  c.SendTo(port, Init(0, 0, 0));
  // The program's own frames poll the link here, and the arrival of the datagram is not tied to a
  // particular frame, so a bounded number of frames is tried.
  for (int i = 0; i < 20 && TesselState != 2; ++i) program.Frames(1, 20);
  ASSERT_EQ(TesselState, 2);
  // A typed line from the controller runs as if typed here.
  Packet typed(68, 0);
  // The text starts at byte 4, and the zeros the packet was filled with end it.
  memcpy(typed.data(), "MST", 3);
  strcpy((char*)typed.data() + 4, "/mso hello");
  c.SendTo(port, typed);
  std::vector<Packet> got;
  for (int i = 0; i < 20 && !Count(got, "MSO"); ++i) {
    program.Frames(1, 20);
    for (auto& p : c.Take(5)) got.push_back(p);
  }
  bool hello = false;
  for (const Packet& p : got)
    if (IdOf(p) == "MSO" && p.size() == 132 && std::string((const char*)p.data() + 4) == "hello") hello = true;
  EXPECT_TRUE(hello) << "the mso command's text behind the id";
  // The state record says the entry screen is idle.
  bool idle = false;
  for (const Packet& p : got)
    if (IdOf(p) == "STA" && (p[8] | p[9] << 8) & 256) idle = true;
  // State records come only on a change, so one may not have arrived yet. Switching a flag gives
  // the link a reason to send one.
  Packet flag = Small("SFP", 0);
  flag[4] = 64, flag[6] = 1;
  c.SendTo(port, flag);
  for (int i = 0; i < 10 && !idle; ++i) {
    program.Frames(1, 20);
    for (auto& p : c.Take(5))
      if (IdOf(p) == "STA" && (p[8] | p[9] << 8) & 256) idle = true;
  }
  EXPECT_TRUE(idle);
  Config::ScreenOptions &= ~0x8;
  KeepGlDriversLoaded();
}

TEST(TesselProgram, TheControllersCameraOpensAndLeavesTheFreeView) {
  Controller probe;
  const int port = probe.Port;
  probe.Release();
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  // The race program was not started with a port on its command line, so the link is opened by
  // hand once the race runs.
  snprintf(TesselPort, sizeof TesselPort, "%d", port);
  ASSERT_TRUE(Tessel::Initialise());
  Controller c;
  c.SendTo(port, Init(0, 0, 0));
  race.Frames(3, 20);
  ASSERT_EQ(TesselState, 2);
  race.Frames(100, 20);  // under way
  c.Take(5);
  // A camera record with state flag 8: the free view opens and takes its field of view.
  Packet camera(32, 0);
  memcpy(camera.data(), "CPP", 3);
  camera[22] = 255, camera[23] = 255;
  const float fov = 55.0f;
  // The field of view is a float in bytes 24 to 27, and the state flags start at byte 30. The
  // answer to SCP below uses the same places.
  memcpy(camera.data() + 24, &fov, 4);
  camera[30] = 8;
  c.SendTo(port, camera);
  for (int i = 0; i < 10 && !TheFreeView; ++i) race.Frames(1, 20);
  ASSERT_NE(TheFreeView, nullptr);
  race.Frames(3, 20);
  EXPECT_FLOAT_EQ(Config::EditorFOV, 55.0f);
  c.Take(5);
  c.SendTo(port, Small("SCP", 0));
  std::vector<Packet> got;
  for (int i = 0; i < 10 && !Count(got, "CPP"); ++i) {
    race.Frames(1, 20);
    for (auto& p : c.Take(5)) got.push_back(p);
  }
  bool answered = false;
  for (const Packet& p : got)
    if (IdOf(p) == "CPP") {
      float f = 0;
      memcpy(&f, p.data() + 24, 4);
      EXPECT_FLOAT_EQ(f, 55.0f) << "the free view's field of view";
      EXPECT_TRUE(p[30] & 8) << "state flag: free view";
      answered = true;
    }
  EXPECT_TRUE(answered);
  // Without flag 8 the free view is left.
  camera[30] = 0;
  c.SendTo(port, camera);
  for (int i = 0; i < 10 && TheFreeView; ++i) race.Frames(1, 20);
  EXPECT_EQ(TheFreeView, nullptr);
  Tessel::Shutdown();
  snprintf(TesselPort, sizeof TesselPort, "0");
}

TEST(TesselReports, VotesReachTheController) {
  // Static because the hook is a plain function pointer: a lambda that captured a local vector
  // would not convert to one. It keeps its contents when the test is repeated, so it is cleared
  // first.
  static std::vector<Packet> sent;
  sent.clear();
  Tessel::SetSendHook([](const void* d, int n) { sent.emplace_back((const uint8_t*)d, (const uint8_t*)d + n); });
  // State 2 is forced without any socket, and the hook receives what would have been sent.
  TesselState = 2;
  const int connections = ConnectionCount;
  ConnectionCount = 2;
  snprintf(Connections[1].Name, sizeof Connections[1].Name, "guest");
  ApplyVote(1, ActionRestart, "%s^8 voted to RESTART");
  CancelVotes();
  CancelVotes();  // nothing left to cancel: said once
  TesselState = 0;
  Tessel::SetSendHook(nullptr);
  ConnectionCount = connections;
  Connections[1] = Connection{};
  // The checks wait until all globals are back in place, because a failing ASSERT leaves the test
  // at once.
  ASSERT_EQ(Count(sent, "VTN"), 1);
  for (const Packet& p : sent)
    if (IdOf(p) == "VTN") EXPECT_EQ(Packet(p.begin() + 4, p.end()), Packet({1, ActionRestart, 0, 0}));
  EXPECT_EQ(Count(sent, "VTC"), 1);
}

TEST(TesselReports, ANewConnectionIsReportedWithItsNames) {
  static std::vector<Packet> sent;
  sent.clear();
  Tessel::SetSendHook([](const void* d, int n) { sent.emplace_back((const uint8_t*)d, (const uint8_t*)d + n); });
  TesselState = 2;
  TesselFlags = TESSEL_REPORTS;
  const int connections = ConnectionCount;
  ConnectionCount = 2;
  snprintf(Connections[1].Name, sizeof Connections[1].Name, "Guest");
  snprintf(Connections[1].UserName, sizeof Connections[1].UserName, "guest_user");
  Connections[1].Admin = 1;
  Tessel::SendNewConn(1);
  // With two connections the valid indices are 0 and 1, so 2 is the first one out of range and
  // must send nothing.
  Tessel::SendNewConn(2);  // no such connection
  TesselState = 0;
  TesselFlags = 0;
  Tessel::SetSendHook(nullptr);
  ConnectionCount = connections;
  Connections[1] = Connection{};
  ASSERT_EQ(sent.size(), 1u);
  const Packet& p = sent[0];
  // The user name starts at byte 4 and the player name at 28, 24 bytes each, followed by the admin
  // byte at 52.
  ASSERT_EQ(p.size(), 60u);
  EXPECT_EQ(IdOf(p), "NCN");
  EXPECT_EQ(std::string((const char*)p.data() + 4), "guest_user");
  EXPECT_EQ(std::string((const char*)p.data() + 28), "Guest");
  EXPECT_EQ(p[52], 1) << "admin";
  EXPECT_EQ(p[56], 1);
  EXPECT_EQ(p[57], 2);
}
