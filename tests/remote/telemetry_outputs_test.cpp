// The motion and dashboard outputs: their datagrams on a 127.0.0.1 socket,
// with and without the id behind them, and the motion output's send
// schedule in a race of the real program.
#include "remote/telemetry_outputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/config_writer.h"
#include "physics/car.h"
#include "race/race.h"
#include "frame/globals.h"
#include "race/game_session.h"
#include "race/session_commands.h"
#include "test_support/last_message.h"
#include "test_support/race_program.h"
#include "test_support/udp_peer.h"

namespace {

using Receiver = UdpPeer;

// Reads four bytes, low byte first: 16, 39, 0, 0 give 10000. The top byte is widened to unsigned
// before the shift, as it could otherwise reach the sign bit of an int. There is no bounds check,
// so callers make sure of the size first.
uint32_t Word(const std::vector<uint8_t>& d, int at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | (uint32_t)d[at + 3] << 24;
}

// One output as a row of function pointers and pointers into the live configuration, so the same
// test body can run both. Writing through Ip, Port or Id changes the global setting itself. Size
// is the record's length without the id.
struct OutputCase {
  const char* Name;
  int (*Connect)();
  void (*Send)();
  void (*Close)();
  char* Ip;
  char* Port;
  int* Id;
  int Size;
};

const OutputCase kOutputs[] = {
    {"Movara", Movara::UDPConnect, Movara::Send, Movara::Close, Config::MovaraIP, Config::MovaraPort, &Config::MovaraID, 64},
    {"Dialix", Dialix::UDPConnect, Dialix::Send, Dialix::Close, Config::DialixIP, Config::DialixPort, &Config::DialixID, 92},
};

}  // namespace

TEST(TelemetryOutputs, RecordsGoOutWithTheirIdBehindWhenItIsSet) {
  Receiver receiver;
  ASSERT_GT(receiver.Port, 0);
  for (const OutputCase& o : kOutputs) {
    SCOPED_TRACE(o.Name);
    snprintf(o.Ip, 16, "127.0.0.1");
    snprintf(o.Port, 8, "%s", receiver.PortText().c_str());
    for (int id : {0, 7, 65535}) {
      *o.Id = id;
      // Connects again for each id without closing in between, so reconnecting an open output must
      // work and still send a single datagram. With id 7 the motion record grows from 64 to 68
      // bytes and the word at 64 is 7.
      ASSERT_TRUE(o.Connect());
      o.Send();
      const auto got = receiver.Take();
      ASSERT_EQ(got.size(), 1u);
      ASSERT_EQ((int)got[0].size(), o.Size + (id ? 4 : 0)) << id;
      if (id) EXPECT_EQ(Word(got[0], o.Size), (uint32_t)id);
    }
    o.Close();
    o.Send();
    EXPECT_TRUE(receiver.Take(20).empty()) << "nothing once closed";
    *o.Id = 0;
  }
}

TEST(TelemetryOutputs, AnAddressThatCannotBeReachedLeavesTheOutputClosed) {
  const struct {
    const char* Ip;
    const char* Port;
  } bad[] = {{"127.0.0.1", "0"}, {"127.0.0.1", "70000"}, {"127.0.0.1", "12ab"}, {"127.0.0.1", ""}};
  // Port 0, a port above 65535, digits followed by letters and an empty text must each fail to
  // connect.
  for (const auto& b : bad) {
    SCOPED_TRACE(std::string(b.Ip) + ":" + b.Port);
    snprintf(Config::MovaraIP, sizeof Config::MovaraIP, "%s", b.Ip);
    snprintf(Config::MovaraPort, sizeof Config::MovaraPort, "%s", b.Port);
    EXPECT_FALSE(Movara::UDPConnect());
    EXPECT_FALSE(Movara::Output.Open);
    EXPECT_STREQ(LastMessageText(), "Movara::UDPConnect : connect failed");
  }
}

TEST(TelemetryOutputs, ARemoteControllersModeIsSavedAsOff) {
  for (const ConfigKey& key : ConfigKeys) {
    // The keys are picked by the address of their setting, not by their text; both settings are
    // ints, which the casts below rely on.
    if (key.Value != &Config::MovaraMode && key.Value != &Config::DialixMode) continue;
    for (int mode : {1, 2, 3}) {
      *(int*)key.Value = mode;
      char text[64] = {};
      FILE* f = fmemopen(text, sizeof text, "w");
      WriteConfigValue(f, key);
      // Closing flushes the stream into the buffer, so the text can be compared only after this.
      fclose(f);
      EXPECT_EQ(std::string(text), std::string(key.Key) + std::to_string(mode == 3 ? 0 : mode) + "\n");
    }
    *(int*)key.Value = 0;
  }
}

TEST(TelemetryOutputs, TheMotionRecordFollowsTheViewTheModeAndTheDelay) {
  Receiver receiver;
  ASSERT_GT(receiver.Port, 0);
  RaceProgram race;
  const std::string settings = "Movara Mode 1\nMovara Delay 10\nMovara IP 127.0.0.1\nMovara Port " + receiver.PortText() + "\n";
  // A race that cannot be started here skips the test with its reason instead of failing it.
  if (!race.Start(4, settings)) GTEST_SKIP() << race.Why;
  ASSERT_TRUE(Movara::Output.Open) << "opened with the session";

  // Runs until the race is under way; the cap of 200 keeps a race that never steps from hanging
  // the test.
  for (int i = 0; i < 200 && race.Record->StepCounter < 20; ++i) race.Frames(1, 20);
  // Mode 1: in the driver's view one record every 10 steps, stamped with the
  // step (sent once a frame, after the frame's steps).
  SetViewMode(3);
  // Throws away records sent before the measured stretch, which would spoil the count.
  receiver.Take(5);
  const uint32_t from = race.Record->StepCounter;
  race.Frames(100, 10);  // a step a frame
  const uint32_t to = race.Record->StepCounter;
  auto got = receiver.Take();
  ASSERT_GE(to - from, 90u);
  // 100 steps at a delay of 10 make about 10 records; the tolerance covers a stretch that starts
  // or ends between two sends.
  EXPECT_NEAR((double)got.size(), (to - from) / 10.0, 1.5);
  for (size_t i = 1; i < got.size(); ++i) {
    const uint32_t gap = Word(got[i], 0) - Word(got[i - 1], 0);
    EXPECT_TRUE(gap >= 100 && gap <= 120) << gap << ": at least 10 steps of 10 ms, at the first frame after";
  }
  ASSERT_FALSE(got.empty());
  // The stamp is in milliseconds at 10 ms a step, so the last record cannot be later than the
  // current step times 10.
  EXPECT_LE(Word(got.back(), 0), to * 10);

  // An outside view sends nothing in mode 1; the remote controller's mode 3 sends in every view.
  SetViewMode(0);
  race.Frames(30, 20);
  EXPECT_TRUE(receiver.Take(20).empty());
  Config::MovaraMode = TELEMETRY_MODE_REMOTE;
  Config::MovaraDelay = 1;
  race.Frames(20, 10);
  got = receiver.Take();
  EXPECT_GE(got.size(), 19u) << "delay 1: a record every step";
  // The settings are globals that outlive the race, so they are put back for the tests that
  // follow.
  Config::MovaraMode = 0;
  Config::MovaraDelay = 1;
}

// The dashboard record of the viewed car every Delay steps in a race.
TEST(TelemetryOutputs, TheDashboardRecordGoesOutEveryDelaySteps) {
  Receiver receiver;
  ASSERT_GT(receiver.Port, 0);
  RaceProgram race;
  const std::string settings = "Dialix Mode 1\nDialix Delay 5\nDialix IP 127.0.0.1\nDialix Port " + receiver.PortText() + "\n";
  if (!race.Start(2, settings)) GTEST_SKIP() << race.Why;
  ASSERT_TRUE(Dialix::Output.Open);
  for (int i = 0; i < 200 && race.Record->StepCounter < 20; ++i) race.Frames(1, 20);
  receiver.Take(5);
  const uint32_t from = race.Record->StepCounter;
  race.Frames(50, 10);
  const uint32_t to = race.Record->StepCounter;
  auto got = receiver.Take();
  ASSERT_FALSE(got.empty());
  // 50 frames of 10 ms are about 50 steps, so a delay of 5 gives some 10 records.
  EXPECT_NEAR((double)got.size(), (to - from) / 5.0, 1.5);
  const Car* viewed = TheSession->ViewedCar;
  for (const auto& d : got) {
    ASSERT_EQ(d.size(), 92u);
    // After the 4-byte time stamp come the three characters of the viewed car's code, at bytes 4
    // to 6, and a zero byte at 7.
    EXPECT_EQ(std::string((const char*)d.data() + 4, 3), std::string(viewed->CarCode, 3));
    EXPECT_EQ(d[7], 0);
    EXPECT_LE(Word(d, 0), to * 10);
  }
  Config::DialixMode = 0;
}
