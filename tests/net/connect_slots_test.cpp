/*
 * Runs background connects against a real listener on the loopback address and checks what each
 * leaves behind: a client entry on success, or an error and no entry on failure or cancelling. A
 * test takes a free slot, starts a connect in it and polls until the slot is free again, then
 * reads the outcome from the slot's Progress or Error. The slots, the client table and the shown
 * messages are shared by all tests, so the fixture clears the table and messages first and joins
 * the threads before it clears the table again.
 */
#include "net/connect_slots.h"

#include <gtest/gtest.h>

#include <string>

#include "net/ip_clients.h"
#include "platform/clock.h"
#include "platform/net_sockets.h"
#include "ui/message_lines.h"

namespace {

// A listener on 127.0.0.1 whose queue is full: further connects wait for
// the peer's answer until someone accepts.
struct FullListener {
  int Socket = -1, Fillers[4] = {-1, -1, -1, -1};
  std::string Port;
  // Port 0 lets the system choose a free port, which is read back for the tests. With fill at 0
  // the queue stays open and a connect can succeed at once.
  explicit FullListener(int fill) {
    Socket = TcpListen(NetAddress{IPv4Loopback, 0}, 0);
    NetAddress at{};
    SocketLocalAddress(Socket, &at);
    Port = std::to_string(at.Port);
    for (int i = 0; i < fill; ++i) {
      TcpConnectStart(at, &Fillers[i]);
      // Gives each filler up to 500 ms to settle. The result is not looked at, as a filler that
      // gets no answer is itself a sign of a full queue.
      TcpConnectWait(Fillers[i], 500);
    }
  }
  void AcceptAll() {
    for (int s; (s = TcpAccept(Socket, nullptr)) >= 0;) SocketClose(s);
  }
  ~FullListener() {
    for (int f : Fillers) SocketClose(f);
    SocketClose(Socket);
  }
};

// Polls for about 3 seconds at least before giving up. The progress is compared even after a
// timeout, so callers that need the slot to be free check State themselves.
int WaitFor(int slot, int progress) {
  for (int i = 0; i < 3000 && ConnectSlots[slot].State.load() != SLOT_FREE; ++i) Sleep(1);
  return ConnectSlots[slot].Progress.load() == progress;
}

struct ConnectTest : ::testing::Test {
  void SetUp() override {
    RemoveAllIPClients();
    ClearMessages();
  }
  void TearDown() override {
    // Must come before the table is cleared and the hook is reset, because a thread still running
    // could add an entry or call the hook.
    JoinConnectThreads();
    RemoveAllIPClients();
    SendConnectHandshake = nullptr;
  }
};

TEST_F(ConnectTest, AConnectPutsItsEntryInTheTable) {
  FullListener host(0);
  const int slot = FindFreeThreadSlot();
  ASSERT_EQ(slot, 0);
  ASSERT_EQ(StartClientConnect(slot, "127.0.0.1", host.Port.c_str(), 0, 0, 0), 1);
  ASSERT_TRUE(WaitFor(slot, CONNECT_IN_TABLE));
  ASSERT_EQ(IPClientCount.load(), 1);
  EXPECT_GE(IPClients[0].Socket, 0);
  EXPECT_EQ(IPClients[0].ConnIndex, 0);
  EXPECT_STREQ(IPClients[0].AddressText, "127.0.0.1");
  EXPECT_NE(IPClients[0].Buffer, nullptr);
}

// Eight connects that wait use every slot; a ninth finds none. Cancelled,
// they leave no entry even when the host accepts them afterwards.
TEST_F(ConnectTest, EightSlotsAndCancelledConnectsLeaveNothing) {
  FullListener host(2);
  for (int i = 0; i < ConnectSlotCount; ++i) {
    const int slot = FindFreeThreadSlot();
    ASSERT_EQ(slot, i);
    ASSERT_EQ(StartClientConnect(slot, "127.0.0.1", host.Port.c_str(), i, 0, 0), 1);
  }
  EXPECT_EQ(FindFreeThreadSlot(), -1);
  // All are cancelled before the host accepts, so the connections complete only after nobody wants
  // them.
  for (int i = 0; i < ConnectSlotCount; ++i) CancelClientConnect(i);
  host.AcceptAll();
  for (int i = 0; i < ConnectSlotCount; ++i) {
    WaitFor(i, CONNECT_NONE);
    EXPECT_EQ(ConnectSlots[i].State.load(), SLOT_FREE) << i;
    EXPECT_EQ(ConnectSlots[i].Error.load(), CONNECT_ERROR_NONE) << i;
  }
  // Once the threads have ended, none can add an entry after the count is read.
  JoinConnectThreads();
  EXPECT_EQ(IPClientCount.load(), 0);
  EXPECT_EQ(FindFreeThreadSlot(), 0);
}

TEST_F(ConnectTest, FailuresAreNamed) {
  // Nobody listens on a port just given back.
  const int probe = TcpListen(NetAddress{IPv4Loopback, 0}, 1);
  NetAddress at{};
  SocketLocalAddress(probe, &at);
  SocketClose(probe);
  const std::string closed = std::to_string(at.Port);
  FullListener host(0);
  // Started is what StartClientConnect returns. A port that is no number fails at once and gives
  // 0; the other two start, return 1 and fail later in their thread.
  struct Case {
    const char* Address;
    std::string Port;
    int Handshake, Started, Error;
    const char* Shown;
  } cases[] = {
      {"127.0.0.1", closed, 0, 1, CONNECT_ERROR_FAILED, "ClientConnect : connect failed"},
      {"127.0.0.1", "port", 0, 0, CONNECT_ERROR_RESOLVE, "ClientConnect : Cannot resolve address"},
      {"127.0.0.1", host.Port, 1, 1, CONNECT_ERROR_HANDSHAKE, "ClientConnect : failed to send handshake"},
  };
  // Returning 0 reports a failed send. It matters only to the third case, which asks for a
  // handshake and has a host to connect to.
  SendConnectHandshake = [](IPClientInfo&, int) { return 0; };
  for (const Case& c : cases) {
    ClearMessages();
    EXPECT_EQ(StartClientConnect(0, c.Address, c.Port.c_str(), 1, c.Handshake, 12), c.Started) << c.Shown;
    WaitFor(0, CONNECT_NONE);
    EXPECT_EQ(ConnectSlots[0].Error.load(), c.Error) << c.Shown;
    ReportClientConnectError(0);
    EXPECT_STREQ(ShownMessages[0].Text, c.Shown);
    EXPECT_EQ(IPClientCount.load(), 0) << c.Shown;
  }
}

}  // namespace
