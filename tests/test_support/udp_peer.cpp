#include "test_support/udp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

UdpPeer::UdpPeer(const char* ip) {
  Socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, ip, &a.sin_addr);
  if (bind(Socket, (sockaddr*)&a, sizeof a) != 0) return;
  socklen_t n = sizeof a;
  getsockname(Socket, (sockaddr*)&a, &n);
  Port = ntohs(a.sin_port);
}

UdpPeer::~UdpPeer() { Release(); }

void UdpPeer::Release() {
  if (Socket >= 0) close(Socket);
  Socket = -1;
}

void UdpPeer::SendTo(int port, const std::vector<uint8_t>& p) const {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sendto(Socket, p.data(), p.size(), 0, (sockaddr*)&a, sizeof a);
}

std::vector<std::vector<uint8_t>> UdpPeer::Take(int waitMs) const {
  std::vector<std::vector<uint8_t>> got;
  pollfd pf{Socket, POLLIN, 0};
  // Only the wait for the first datagram uses waitMs; after it the timeout is 0, so the loop ends
  // once the queue is empty.
  while (poll(&pf, 1, got.empty() ? waitMs : 0) > 0) {
    uint8_t b[512];
    const ssize_t n = recv(Socket, b, sizeof b, 0);
    if (n < 0) break;
    got.emplace_back(b, b + n);
  }
  return got;
}
