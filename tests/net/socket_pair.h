// Two ends of a real TCP connection on 127.0.0.1: Far is the test's own
// socket, Near the accepted one, given to a table entry when asked.
#pragma once
#include <gtest/gtest.h>

#include "net/ip_clients.h"
#include "platform/net_sockets.h"

struct SocketPair {
  int Far = -1, Near = -1;
  SocketPair() {
    const int listener = TcpListen(NetAddress{IPv4Loopback, 0}, 5);
    EXPECT_GE(listener, 0);
    NetAddress at{};
    SocketLocalAddress(listener, &at);
    if (TcpConnectStart(at, &Far) == 0) TcpConnectWait(Far, 2000);
    for (int tries = 0; Near < 0 && tries < 2000; ++tries) {
      Near = TcpAccept(listener, nullptr);
      if (Near < 0) {
        SocketPoll p{listener, 0, 0, 0, 0};
        PollSockets(&p, 1, 1);
      }
    }
    EXPECT_GE(Near, 0);
    SocketClose(listener);
  }
  ~SocketPair() {
    SocketClose(Far);
    SocketClose(Near);
  }
  // Puts the near end into the table as an active entry; the table owns it.
  int AddEntry() {
    IPClientInfo& e = IPClients[IPClientCount];
    InitIPClientInfo(e);
    e.Socket = Near;
    e.Active = 1;
    Near = -1;
    return IPClientCount++;
  }
  // Waits up to a second for bytes on a socket and reads what is there.
  static int Read(int s, uint8_t* into, int most, int waitMs = 1000) {
    SocketPoll p{s, 0, 0, 0, 0};
    PollSockets(&p, 1, waitMs);
    return SocketRecv(s, into, most);
  }
  static void SendAll(int s, const uint8_t* data, int n) {
    while (n > 0) {
      const int r = SocketSend(s, data, n);
      if (r > 0) {
        data += r, n -= r;
      } else {
        SocketPoll p{s, 1, 0, 0, 0};
        PollSockets(&p, 1, 100);
      }
    }
  }
};
