// Non-blocking IPv4 sockets: TCP listen, accept, connect, send and receive,
// UDP, and one poll over a list of sockets. Addresses and ports are in host
// order. Every failure leaves its cause for SocketLastError.
#pragma once
#include <cstdint>

// The causes a caller can tell apart, named as the game reports them.
enum SocketError {
  SOCKERR_NONE, SOCKERR_ACCES, SOCKERR_FAULT, SOCKERR_INVAL, SOCKERR_NOTSOCK, SOCKERR_MSGSIZE,
  SOCKERR_OPNOTSUPP, SOCKERR_NETDOWN, SOCKERR_NETRESET, SOCKERR_CONNABORTED, SOCKERR_CONNRESET,
  SOCKERR_NOTCONN, SOCKERR_SHUTDOWN, SOCKERR_TIMEDOUT, SOCKERR_NOTINITIALISED, SOCKERR_INTR,
  SOCKERR_WOULDBLOCK, SOCKERR_INPROGRESS, SOCKERR_NOBUFS, SOCKERR_HOSTUNREACH, SOCKERR_REFUSED,
  SOCKERR_UNKNOWN
};
// The error of the last failed call on this thread.
int SocketLastError();
void SetSocketLastError(int error);  // for layers that refuse a call themselves

struct NetAddress {
  uint32_t Ip;
  uint16_t Port;
};
enum { IPv4Loopback = 0x7F000001u };

// -1 on failure. Listeners reuse their address; every socket is
// non-blocking and closed on exec; TCP sockets send without delay.
int TcpListen(const NetAddress& at, int backlog);
int TcpAccept(int listener, NetAddress* peer);  // -1 when none waits
// Starts a connect: 1 connected, 0 under way (poll for writable), -1 failed
// (the socket is then still open, or -1 when none could be opened).
int TcpConnectStart(const NetAddress& to, int* socketOut);
// After a connect under way: 1 connected, 0 still under way after waitMs, -1 failed.
int TcpConnectWait(int socket, int waitMs);
int UdpOpen(const NetAddress& bindAt);        // bound, or to any port for Port 0
int UdpConnect(int socket, const NetAddress& to);  // 1 done
// Bytes moved, or -1 (SOCKERR_WOULDBLOCK when nothing could move now); a
// stream receive gives 0 when the peer closed.
int SocketSend(int socket, const void* data, int n);
int SocketRecv(int socket, void* data, int n);
int SocketSendTo(int socket, const void* data, int n, const NetAddress& to);
int SocketRecvFrom(int socket, void* data, int n, NetAddress* from);
int SocketLocalAddress(int socket, NetAddress* out);
int SocketSetSendBuffer(int socket, int bytes);
int SocketSetReceiveBuffer(int socket, int bytes);
void SocketClose(int socket);

struct SocketPoll {
  int Socket;
  uint8_t WantWrite;            // also ask whether a send would go out
  uint8_t Readable, Writable, HangUp;  // results
};
// One poll; the number of sockets with news, -1 on failure.
int PollSockets(SocketPoll* list, int n, int timeoutMs);

// A dotted address or a name looked up, in host order: 1 done.
int ResolveIPv4(const char* host, uint32_t* ip);
void FormatIPv4(uint32_t ip, char out[16]);
