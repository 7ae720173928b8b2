#include "net/ip_clients.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "socket_pair.h"
#include "ui/message_lines.h"

namespace {

std::vector<std::string> Delivered;
int FreeAt = -1;  // the handler frees its entry at this message

void Collect(int index, int length, const uint8_t* body) {
  Delivered.emplace_back((const char*)body, (size_t)length);
  if ((int)Delivered.size() == FreeAt) RemoveIPClientInfo(index);
}

struct TableTest : ::testing::Test {
  void SetUp() override {
    RemoveAllIPClients();
    Delivered.clear();
    FreeAt = -1;
    ClearMessages();
  }
  void TearDown() override { RemoveAllIPClients(); }
};

std::vector<uint8_t> Frame(const std::vector<std::string>& bodies) {
  std::vector<uint8_t> out;
  for (const std::string& b : bodies) {
    out.push_back((uint8_t)b.size());
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Receives what waits on the entry's socket and feeds it through.
int Pump(int index, int chunk) {
  uint8_t buffer[StreamBufferSize];
  const int n = SocketPair::Read(IPClients[index].Socket, buffer, chunk);
  return n > 0 ? ReassembleStream(IPClients[index], buffer, n, index, Collect) : -1;
}

// Three messages cut at every byte of the stream arrive whole and in order.
TEST_F(TableTest, AMessageSplitAtEveryByteArrivesWhole) {
  const std::vector<std::string> bodies = {"a", std::string(255, 'x'), "hello"};
  const std::vector<uint8_t> stream = Frame(bodies);
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    SetUp();
    SocketPair pair;
    const int i = pair.AddEntry();
    SocketPair::SendAll(pair.Far, stream.data(), (int)cut);
    int got = 0;
    while (got < (int)cut) {
      uint8_t buffer[StreamBufferSize];
      const int n = SocketPair::Read(IPClients[i].Socket, buffer, sizeof buffer);
      ASSERT_GT(n, 0);
      ASSERT_EQ(ReassembleStream(IPClients[i], buffer, n, i, Collect), 0);
      got += n;
    }
    SocketPair::SendAll(pair.Far, stream.data() + cut, (int)(stream.size() - cut));
    while (Delivered.size() < bodies.size()) ASSERT_EQ(Pump(i, StreamBufferSize), 0) << "cut " << cut;
    EXPECT_EQ(Delivered, bodies) << "cut " << cut;
  }
}

// More messages than the buffer holds, sent at once, come out in order.
TEST_F(TableTest, ManyMessagesInOneReceive) {
  std::vector<std::string> bodies;
  for (int k = 0; k < 200; ++k) bodies.push_back(std::string(1 + k % 255, (char)('A' + k % 26)) + std::to_string(k));
  for (std::string& b : bodies) b.resize(std::min<size_t>(b.size(), 255));
  const std::vector<uint8_t> stream = Frame(bodies);
  SocketPair pair;
  const int i = pair.AddEntry();
  SocketPair::SendAll(pair.Far, stream.data(), (int)stream.size());
  // One call with every byte, as if one receive had brought them all.
  std::vector<uint8_t> all;
  while (all.size() < stream.size()) {
    uint8_t buffer[StreamBufferSize];
    const int n = SocketPair::Read(IPClients[i].Socket, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    all.insert(all.end(), buffer, buffer + n);
  }
  EXPECT_EQ(ReassembleStream(IPClients[i], all.data(), (int)all.size(), i, Collect), 0);
  EXPECT_EQ(Delivered, bodies);
}

TEST_F(TableTest, ALengthOfZeroBreaksTheStream) {
  SocketPair pair;
  const int i = pair.AddEntry();
  const uint8_t stream[] = {2, 'o', 'k', 0, 1, 'z'};
  SocketPair::SendAll(pair.Far, stream, sizeof stream);
  EXPECT_EQ(Pump(i, StreamBufferSize), 1);
  EXPECT_EQ(Delivered, std::vector<std::string>{"ok"});
}

// The handler closes its own entry (the later entry moves down over it) while
// more messages wait in the same buffer: nothing more is delivered.
TEST_F(TableTest, AHandlerThatFreesItsEntryStopsTheDelivery) {
  SocketPair first, second;
  const int i = first.AddEntry();
  second.AddEntry();
  NetworkDebug = 1;
  const std::vector<uint8_t> stream = Frame({"one", "two", "three", "four"});
  SocketPair::SendAll(first.Far, stream.data(), (int)stream.size());
  FreeAt = 2;
  std::vector<uint8_t> all(stream.size());
  int got = 0;
  while (got < (int)all.size()) got += SocketPair::Read(IPClients[i].Socket, all.data() + got, (int)all.size() - got);
  EXPECT_EQ(ReassembleStream(IPClients[i], all.data(), got, i, Collect), 0);
  NetworkDebug = 0;
  EXPECT_EQ(Delivered, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(IPClientCount, 1);
  EXPECT_NE(IPClients[0].Buffer, nullptr);  // the second entry, moved down, keeps its own
  EXPECT_STREQ(ShownMessages[0].Text, "OK : Avoiding buffer crash");
}

// A peer that stops reading: sends wait in the pending list, at most 64; the
// next failure closes the entry. Once the peer reads again the waiting
// packets, even one that went out in part, finish first and whole.
// Sent one by one, or gathered three at a time into one send (the host's
// forwarded blocks): the same limits, and the stream is never torn.
TEST_F(TableTest, PendingPacketsWaitUpToSixtyFour) {
  for (int mode = 0; mode < 4; ++mode) {
    const int drain = mode & 1, batched = mode >> 1;
    SetUp();
    SocketPair pair;
    SocketSetReceiveBuffer(pair.Far, 2048);
    SocketSetSendBuffer(pair.Near, 2048);
    const int i = pair.AddEntry();
    // The system takes at most 200 bytes a call and refuses every fourth call,
    // so packets go out in part.
    static int calls;
    calls = 0;
    StreamSend = [](int socket, const void* data, int n) {
      if (++calls % 4 == 0) return SetSocketLastError(SOCKERR_WOULDBLOCK), -1;
      return SocketSend(socket, data, n < 200 ? n : 200);
    };
    const int peer = pair.Far;
    int gathered = 0;
    auto put = [&](const uint8_t* f) {
      if (!batched) {
        SendToConnQueued(i, f, 0);
      } else {
        BatchToConn(i, f);
        if (++gathered % 3 == 0) FlushConnBatches();
      }
    };
    uint8_t framed[256];
    framed[0] = 255;
    int sent = 0, partial = 0;
    while (!IPClients[i].Fatal && sent < 100000) {
      if (IPClients[i].Pending && IPClients[i].Pending->Sent > 0) partial = 1;
      for (int k = 1; k < 256; ++k) framed[k] = (uint8_t)(sent * 7 + k);
      put(framed);
      ++sent;
      if (drain && CountPendingPackets(IPClients[i]) >= 10) break;
    }
    if (!drain) {
      StreamSend = SocketSend;
      EXPECT_EQ(IPClients[i].Fatal, 1) << "batched " << batched;
      EXPECT_EQ(IPClients[i].Socket, -1);
      EXPECT_EQ(IPClients[i].Pending, nullptr);
      EXPECT_STREQ(ShownMessages[0].Text, "NETWORK ERROR : WOULDBLOCK");  // named once, not 64 times
      EXPECT_EQ(ShownMessages[1].Text[0], 0);
      continue;
    }
    // The peer reads everything while the rest goes out.
    IPClientInfo e = IPClients[i];
    e.Buffer = new StreamBuffer{};
    int delivered = 0, wrong = 0;
    auto check = [&](int length, const uint8_t* body) {
      for (int k = 1; k < 256; ++k) wrong += length != 255 || body[k - 1] != (uint8_t)(delivered * 7 + k);
      ++delivered;
    };
    static decltype(check)* active;
    active = &check;
    StreamMessageHandler handler = [](int, int length, const uint8_t* body) { (*active)(length, body); };
    for (int round = 0; round < 5000 && (round < 5 || delivered < sent); ++round) {
      if (IPClients[i].Pending && IPClients[i].Pending->Sent > 0) partial = 1;
      if (round < 5 || IPClients[i].Pending) {
        for (int k = 1; k < 256; ++k) framed[k] = (uint8_t)(sent * 7 + k);
        put(framed);
        ++sent;
      }
      FlushConnBatches();
      uint8_t buffer[4096];
      const int n = SocketPair::Read(peer, buffer, sizeof buffer, 10);
      if (n > 0) ReassembleStream(e, buffer, n, 0, handler);
    }
    EXPECT_EQ(IPClients[i].Fatal, 0) << "batched " << batched;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(delivered, sent);
    EXPECT_EQ(IPClients[i].Pending, nullptr);
    EXPECT_EQ(partial, 1);
    delete e.Buffer;
    StreamSend = SocketSend;
  }
}

TEST(SocketErrors, NamedFatalOrOnce) {
  struct Case {
    int Result, Error, Quiet, Fatal;
    const char* Shown;
  } cases[] = {
      {0, SOCKERR_NONE, 0, 1, "FATAL ERROR : NO BYTES SENT"},
      {0, SOCKERR_NONE, 1, 0, "NO BYTES SENT"},
      {-1, SOCKERR_CONNRESET, 0, 1, "NETWORK FATAL : CONNRESET"},
      {-1, SOCKERR_NOTCONN, 0, 1, "NETWORK FATAL : NOTCONN"},
      {-1, SOCKERR_WOULDBLOCK, 0, 0, "NETWORK ERROR : WOULDBLOCK"},
      {-1, SOCKERR_NOBUFS, 0, 0, "NETWORK ERROR : NOBUFS"},
      {-1, SOCKERR_HOSTUNREACH, 0, 0, "NETWORK ERROR : HOSTUNREACH"},
      {-1, SOCKERR_REFUSED, 0, 0, "NETWORK ERROR : UNKNOWN"},
      {-1, SOCKERR_CONNRESET, 1, 0, "NETWORK ERROR : CONNRESET"},
  };
  for (const Case& c : cases) {
    ClearMessages();
    int cell = 0;
    EXPECT_EQ(ReportNetworkError(c.Result, c.Error, &cell, c.Quiet), c.Fatal) << c.Shown;
    EXPECT_STREQ(ShownMessages[0].Text, c.Shown);
    // A non-fatal error already in the cell stays quiet.
    ClearMessages();
    if (!c.Fatal && !c.Quiet && c.Result) {
      EXPECT_EQ(ReportNetworkError(c.Result, c.Error, &cell, 0), 0);
      EXPECT_EQ(ShownMessages[0].Text[0], 0) << c.Shown;
    }
  }
}

TEST(SocketErrors, DatagramsCarryWholeRecordsOnly) {
  const int sizes[][2] = {{68, 1}, {136, 2}, {204, 3}, {0, 0}, {67, 0}, {100, 0}, {272, 0}};
  for (const auto& s : sizes) EXPECT_EQ(CountPosPackets(s[0]), s[1]) << s[0];
}

}  // namespace
