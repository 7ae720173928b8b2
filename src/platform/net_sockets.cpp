/*
 * Wraps the Linux socket calls for IPv4, turning host-order addresses into sockaddr_in and errno
 * values into SocketError causes. Most calls return -1 on failure after storing the cause in a
 * per-thread variable, which success does not reset, so it means something only right after a
 * failure. Sockets are plain descriptors owned by the caller, who ends them with SocketClose. An
 * outgoing TCP connection goes through TcpConnectStart, then TcpConnectWait until that stops
 * giving 0, and only then carries data.
 */
#include "platform/net_sockets.h"

#include "platform/ip_address.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

thread_local int LastError = SOCKERR_NONE;

int Fail(int code) {
  LastError = code;
  return -1;
}

// Several system errors share one cause: EADDRINUSE from a bind, for example, comes out as
// SOCKERR_INVAL.
int FromErrno(int e) {
  switch (e) {
    case EACCES: case EPERM: return SOCKERR_ACCES;
    case EFAULT: return SOCKERR_FAULT;
    case EINVAL: case EAFNOSUPPORT: case EADDRINUSE: case EADDRNOTAVAIL: case EBADF: return SOCKERR_INVAL;
    case ENOTSOCK: return SOCKERR_NOTSOCK;
    case EMSGSIZE: return SOCKERR_MSGSIZE;
    case EOPNOTSUPP: return SOCKERR_OPNOTSUPP;
    case ENETDOWN: return SOCKERR_NETDOWN;
    case ENETRESET: return SOCKERR_NETRESET;
    case ECONNABORTED: return SOCKERR_CONNABORTED;
    case ECONNRESET: case EPIPE: return SOCKERR_CONNRESET;
    case ENOTCONN: return SOCKERR_NOTCONN;
    case ESHUTDOWN: return SOCKERR_SHUTDOWN;
    case ETIMEDOUT: return SOCKERR_TIMEDOUT;
    case EINTR: return SOCKERR_INTR;
#if EWOULDBLOCK != EAGAIN
    // Linux gives both names the same value, and a repeated case label would not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN: return SOCKERR_WOULDBLOCK;
    case EINPROGRESS: case EALREADY: return SOCKERR_INPROGRESS;
    case ENOBUFS: case ENOMEM: return SOCKERR_NOBUFS;
    case EHOSTUNREACH: case ENETUNREACH: return SOCKERR_HOSTUNREACH;
    case ECONNREFUSED: return SOCKERR_REFUSED;
    default: return SOCKERR_UNKNOWN;
  }
}
// Reads errno, so it must run before any other call that could change it.
int FailErrno() { return Fail(FromErrno(errno)); }

// The one place where outgoing addresses change to network order; FromSockaddr is its inverse.
sockaddr_in ToSockaddr(const NetAddress& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_port = htons(a.Port);
  s.sin_addr.s_addr = htonl(a.Ip);
  return s;
}
NetAddress FromSockaddr(const sockaddr_in& s) { return NetAddress{ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)}; }

// Both flags are set by the socket call itself, so no other thread can start a program in between
// and leak the descriptor into it.
int NewSocket(int type) {
  const int s = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return FailErrno();
  if (type == SOCK_STREAM) {
    const int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return s;
}

}  // namespace

int SocketLastError() { return LastError; }
void SetSocketLastError(int error) { LastError = error; }

int TcpListen(const NetAddress& at, int backlog) {
  const int s = NewSocket(SOCK_STREAM);
  if (s < 0) return -1;
  const int one = 1;
  // Must come before bind; it lets a restarted listener take its port while old connections linger
  // in TIME_WAIT.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in a = ToSockaddr(at);
  if (bind(s, (const sockaddr*)&a, sizeof a) != 0 || listen(s, backlog) != 0) {
    // close may overwrite errno, so the cause is saved first.
    const int e = errno;
    close(s);
    return Fail(FromErrno(e));
  }
  return s;
}

int TcpAccept(int listener, NetAddress* peer) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is asked
  // for again here, as is TCP_NODELAY below.
  const int s = accept4(listener, (sockaddr*)&a, &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) return FailErrno();
  const int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (peer) *peer = FromSockaddr(a);
  return s;
}

int TcpConnectStart(const NetAddress& to, int* out) {
  *out = NewSocket(SOCK_STREAM);
  if (*out < 0) return *out = -1;
  const sockaddr_in a = ToSockaddr(to);
  if (connect(*out, (const sockaddr*)&a, sizeof a) == 0) return 1;
  if (errno == EINPROGRESS) return 0;
  // The descriptor stays in *out after a refused connect, and the caller has to close it.
  return FailErrno();
}

int TcpConnectWait(int s, int waitMs) {
  pollfd p{s, POLLOUT, 0};
  const int r = poll(&p, 1, waitMs);
  // A signal counts as still under way, so 0 can come back before waitMs has passed.
  if (r < 0) return errno == EINTR ? 0 : FailErrno();
  if (r == 0) return 0;
  int err = 0;
  socklen_t len = sizeof err;
  // A socket turns writable when the connect ends either way; SO_ERROR tells success (0) from
  // failure, and reading it clears it.
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return FailErrno();
  return err ? Fail(FromErrno(err)) : 1;
}

int UdpOpen(const NetAddress& at) {
  const int s = NewSocket(SOCK_DGRAM);
  if (s < 0) return -1;
  const sockaddr_in a = ToSockaddr(at);
  if (bind(s, (const sockaddr*)&a, sizeof a) != 0) {
    const int e = errno;
    close(s);
    return Fail(FromErrno(e));
  }
  return s;
}

// For a datagram socket this only fixes the peer and sends nothing, so there is nothing to wait
// for.
int UdpConnect(int s, const NetAddress& to) {
  const sockaddr_in a = ToSockaddr(to);
  return connect(s, (const sockaddr*)&a, sizeof a) == 0 ? 1 : FailErrno();
}

int SocketSend(int s, const void* data, int n) {
  // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and by default end
  // the process. A stream may take fewer than n bytes; the caller sends the rest.
  const ssize_t r = send(s, data, (size_t)n, MSG_NOSIGNAL);
  return r < 0 ? FailErrno() : (int)r;
}

int SocketRecv(int s, void* data, int n) {
  const ssize_t r = recv(s, data, (size_t)n, 0);
  return r < 0 ? FailErrno() : (int)r;
}

int SocketSendTo(int s, const void* data, int n, const NetAddress& to) {
  const sockaddr_in a = ToSockaddr(to);
  const ssize_t r = sendto(s, data, (size_t)n, MSG_NOSIGNAL, (const sockaddr*)&a, sizeof a);
  return r < 0 ? FailErrno() : (int)r;
}

int SocketRecvFrom(int s, void* data, int n, NetAddress* from) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // A datagram longer than n is cut to n and the rest is lost.
  const ssize_t r = recvfrom(s, data, (size_t)n, 0, (sockaddr*)&a, &len);
  if (r < 0) return FailErrno();
  if (from) *from = FromSockaddr(a);
  return (int)r;
}

int SocketLocalAddress(int s, NetAddress* out) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(s, (sockaddr*)&a, &len) != 0) return FailErrno();
  *out = FromSockaddr(a);
  return 1;
}

int SocketSetSendBuffer(int s, int bytes) {
  // Linux doubles the requested size for its own bookkeeping, so reading the option back gives a
  // larger number.
  return setsockopt(s, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0 ? 1 : FailErrno();
}
int SocketSetReceiveBuffer(int s, int bytes) {
  return setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0 ? 1 : FailErrno();
}

void SocketClose(int s) {
  // Negative values are ignored, so the -1 of a failed open may be passed in.
  if (s >= 0) close(s);
}

int PollSockets(SocketPoll* list, int n, int timeoutMs) {
  enum { Most = 64 };
  // The bound protects the fixed array below; longer lists are refused, not split.
  if (n < 0 || n > Most) return Fail(SOCKERR_INVAL);
  pollfd p[Most];
  for (int i = 0; i < n; ++i) p[i] = pollfd{list[i].Socket, (short)(POLLIN | (list[i].WantWrite ? POLLOUT : 0)), 0};
  const int r = poll(p, (nfds_t)n, timeoutMs);
  // After a signal the result is 0 and the result fields keep their old values, so look at them
  // only when the return is positive.
  if (r < 0) return errno == EINTR ? 0 : FailErrno();
  for (int i = 0; i < n; ++i) {
    list[i].Readable = (p[i].revents & POLLIN) != 0;
    list[i].Writable = (p[i].revents & POLLOUT) != 0;
    // poll reports these three without being asked; POLLNVAL marks a descriptor that is not open.
    list[i].HangUp = (p[i].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }
  return r;
}

int ResolveIPv4(const char* host, uint32_t* ip) {
  uint32_t parsed = 0;
  if (ParseIpv4Address(host, &parsed)) {
    *ip = ntohl(parsed);
    return 1;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A name lookup can block for as long as the resolver takes, although the sockets themselves
  // never do. Only the first address found is used.
  if (!host || getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return 0;
  *ip = ntohl(((const sockaddr_in*)found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return 1;
}

void FormatIPv4(uint32_t ip, char out[16]) {
  std::snprintf(out, 16, "%u.%u.%u.%u", ip >> 24, ip >> 16 & 255, ip >> 8 & 255, ip & 255);
}
