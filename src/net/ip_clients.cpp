/*
 * Keeps the table of TCP connections and turns their byte streams into messages and back; a frame
 * is one length byte and that many bytes. BatchToConn gathers frames until a flush, while
 * SendToConnQueued flushes the batch and then sends at once. On both paths, what the socket will
 * not take waits in the entry's Pending list and goes out before newer frames. Received bytes pass
 * through ReassembleStream. A fatal error frees what an entry owns, but its slot stays until
 * RemoveIPClientInfo.
 */
#include "net/ip_clients.h"

#include <cstdio>
#include <cstring>

#include "net/online_session.h"
#include "physics/pos_packet.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

IPClientInfo IPClients[MaxIPClients];
std::atomic<int> IPClientCount{0};
std::mutex IPClientLock;
int NetworkDebug = 0;
int (*StreamSend)(int socket, const void* data, int n) = SocketSend;

int ToggleNetworkDebug() { return NetworkDebug = !NetworkDebug; }

namespace {

StreamBuffer* HandledBuffer = nullptr;  // the buffer the reassembly is in

void Log(const char* text) {
  if (NetworkDebug) AddMessage(text, &LightGrey, -1);
}

void FreePending(IPClientInfo& e) {
  while (PendingPacket* p = e.Pending) {
    e.Pending = p->Next;
    delete p;
  }
}

void Append(IPClientInfo& e, const uint8_t* framed, int sent) {
  PendingPacket* p = new PendingPacket{};
  p->Length = framed[0] + 1;
  p->Sent = sent;
  std::memcpy(p->Bytes, framed, (size_t)p->Length);
  PendingPacket** at = &e.Pending;
  while (*at) at = &(*at)->Next;
  *at = p;
}

// Sends what is left of a framed packet: 1 all gone, 0 not all (sent counts
// what went), -1 failed.
int SendRest(IPClientInfo& e, const uint8_t* bytes, int length, int* sent) {
  while (*sent < length) {
    const int r = StreamSend(e.Socket, bytes + *sent, length - *sent);
    // An error after some bytes of the packet went gives 0, before any -1; callers queue the rest
    // in both cases.
    if (r <= 0) return r == 0 ? -1 : (*sent ? 0 : -1);
    *sent += r;
  }
  return 1;
}

}  // namespace

const char* SocketErrorName(int error) {
  static const char* const names[] = {"UNKNOWN",    "ACCES",          "FAULT",       "INVAL",     "NOTSOCK",
                                      "MSGSIZE",    "OPNOTSUPP",      "NETDOWN",     "NETRESET",  "CONNABORTED",
                                      "CONNRESET",  "NOTCONN",        "SHUTDOWN",    "TIMEDOUT",  "NOTINITIALISED",
                                      "INTR",       "WOULDBLOCK",     "INPROGRESS",  "NOBUFS",    "HOSTUNREACH",
                                      "UNKNOWN",    "UNKNOWN"};
  return error >= 0 && error < (int)(sizeof names / sizeof names[0]) ? names[error] : "UNKNOWN";
}

// Overwrites Socket, Buffer and Pending without releasing them, so the entry must own nothing when
// it comes in.
void InitIPClientInfo(IPClientInfo& e) {
  std::memset(&e, 0, sizeof e);
  e.Socket = -1;
  e.Buffer = new StreamBuffer{};
}

void FreeIPClientInfo(IPClientInfo& e) {
  SocketClose(e.Socket);
  e.Socket = -1;
  // The buffer is in use further up the call chain; clearing HandledBuffer tells ReassembleStream
  // that it is gone.
  if (e.Buffer && e.Buffer == HandledBuffer) {
    Log("OK : Avoiding buffer crash");
    HandledBuffer = nullptr;
  }
  delete e.Buffer;
  e.Buffer = nullptr;
  FreePending(e);
  e.Active = 0;
  e.Fatal = 1;
}

void RemoveIPClientInfo(int i) {
  std::lock_guard<std::mutex> hold(IPClientLock);
  if (i < 0 || i >= IPClientCount) return;
  FreeIPClientInfo(IPClients[i]);
  for (int k = i; k + 1 < IPClientCount; ++k) IPClients[k] = IPClients[k + 1];
  --IPClientCount;
  // The shift copies pointers, so the vacated slot is wiped to leave them one owner. Removing
  // entry 0 of three moves 1 and 2 down and clears slot 2.
  std::memset(&IPClients[IPClientCount], 0, sizeof(IPClientInfo));
  IPClients[IPClientCount].Socket = -1;
}

void RemoveAllIPClients() {
  while (IPClientCount > 0) RemoveIPClientInfo(IPClientCount - 1);
}

// Returns 1 when the stream cannot go on (no buffer, or a length byte of 0), else 0. Bytes 2 A B 3
// C give one call with A B; 3 C moves to the front and waits for two more bytes.
int ReassembleStream(IPClientInfo& entry, const uint8_t* data, int n, int index, StreamMessageHandler handler) {
  StreamBuffer* b = entry.Buffer;
  if (!b) return 1;
  HandledBuffer = b;
  while (n > 0) {
    // A frame takes up to 256 bytes, so StreamBufferSize must be at least that, or a full buffer
    // could never empty.
    const int take = n < StreamBufferSize - b->Fill ? n : StreamBufferSize - b->Fill;
    std::memcpy(b->Data + b->Fill, data, (size_t)take);
    b->Fill += take, data += take, n -= take;
    while (b->Fill >= 1) {
      const int length = b->Data[0];
      if (length == 0) {
        HandledBuffer = nullptr;
        return 1;
      }
      if (b->Fill < length + 1) break;
      b->Length = length;
      handler(index, length, b->Data + 1);
      // b may be deleted by now, so only the pointers are compared.
      if (HandledBuffer != b) return 0;  // the handler closed the entry
      b->Fill -= length + 1;
      std::memmove(b->Data, b->Data + length + 1, (size_t)b->Fill);
    }
  }
  HandledBuffer = nullptr;
  return 0;
}

// Returns 1 when the caller has to free the entry, which quiet rules out. The fatal test relies on
// the order of the SOCKERR_ values.
int ReportNetworkError(int result, int error, int* cell, int quiet) {
  if (result == 0) {
    if (quiet) AddMessage("NO BYTES SENT", &LightRed, -1);
    else AddAlertMessage("FATAL ERROR : NO BYTES SENT");
    return quiet ? 0 : 1;
  }
  const char* name = SocketErrorName(error);
  const int fatal = error >= SOCKERR_ACCES && error <= SOCKERR_NOTINITIALISED;
  char text[64];
  if (quiet) {
    AddMessagePair("NETWORK ERROR :", name, &LightRed);
    return 0;
  }
  if (fatal) {
    std::snprintf(text, sizeof text, "NETWORK FATAL : %s", name);
    AddAlertMessage(text);
    return 1;
  }
  // The cell holds the last error reported, so a socket that blocks on send after send shows one
  // message.
  if (cell && *cell == error) return 0;
  if (cell) *cell = error;
  AddMessagePair("NETWORK ERROR :", name, &LightRed);
  return 0;
}

int SendFramed(IPClientInfo& e, const void* body, int n) {
  if (!e.Active || n < 1 || n > 255) return 0;
  uint8_t framed[256];
  framed[0] = (uint8_t)n;
  std::memcpy(framed + 1, body, (size_t)n);
  const int r = StreamSend(e.Socket, framed, n + 1);
  if (r > 0) return 1;
  if (ReportNetworkError(r, SocketLastError(), &e.LastError, 0)) FreeIPClientInfo(e);
  return 0;
}

int CountPendingPackets(const IPClientInfo& e) {
  int n = 0;
  for (const PendingPacket* p = e.Pending; p; p = p->Next) ++n;
  return n;
}

namespace {

// Sends the entry's gathered packets: those that cannot go out wait in the
// pending list (one partly sent first), each counting against its limit.
void FlushBatch(IPClientInfo& e) {
  StreamBuffer* b = e.Buffer;
  if (!b || !b->OutFill) return;
  const int fill = b->OutFill;
  b->OutFill = 0;
  if (!e.Active || e.Socket < 0) return;
  int result = 1;
  // Older packets first: the head may be partly out, and other bytes in between would break the
  // framing.
  while (PendingPacket* p = e.Pending) {
    result = SendRest(e, p->Bytes, p->Length, &p->Sent);
    if (result != 1) break;
    e.Pending = p->Next;
    delete p;
  }
  int sent = 0;
  if (result == 1) result = SendRest(e, b->Out, fill, &sent);
  if (result == 1) return;
  const int error = SocketLastError();
  int waiting = CountPendingPackets(e), over = 0;
  // Frames of 10, 20 and 30 bytes with 25 sent: the first is gone, the second is queued with 15 of
  // its bytes sent, the third with none.
  for (int at = 0; at < fill; at += b->Out[at] + 1) {
    const int end = at + b->Out[at] + 1;
    if (end <= sent) continue;  // went out whole
    if (waiting++ >= MaxPendingPackets) over = 1;
    Append(e, b->Out + at, sent > at ? sent - at : 0);
  }
  if (ReportNetworkError(-1, error, &e.LastError, 0) || over) FreeIPClientInfo(e);
}

}  // namespace

void BatchToConn(int index, const uint8_t* framed) {
  if (index < 0 || index >= IPClientCount) return;
  IPClientInfo& e = IPClients[index];
  if (!e.Active || e.Socket < 0 || !e.Buffer) return;
  const int length = framed[0] + 1;
  if (e.Buffer->OutFill + length > StreamBufferSize) FlushBatch(e);
  // A failed flush may have freed the entry and its buffer.
  if (!e.Buffer) return;
  std::memcpy(e.Buffer->Out + e.Buffer->OutFill, framed, (size_t)length);
  e.Buffer->OutFill += length;
}

void FlushConnBatches() {
  for (int i = 0; i < IPClientCount; ++i) FlushBatch(IPClients[i]);
}

// Returns 1 only when this packet went out whole; 0 also covers one now waiting. The batch is
// flushed first because it holds older packets, and that flush may free the entry.
int SendToConnQueued(int index, const uint8_t* framed, int noQueue) {
  if (index < 0 || index >= IPClientCount) return 0;
  IPClientInfo& e = IPClients[index];
  FlushBatch(e);
  if (!e.Active || e.Socket < 0) return 0;
  int result = 1;
  if (e.Pending) {
    while (PendingPacket* p = e.Pending) {
      result = SendRest(e, p->Bytes, p->Length, &p->Sent);
      if (result != 1) break;
      e.Pending = p->Next;
      delete p;
    }
    if (result == 1) Log("Cleared emergency packets");
  }
  const int length = framed[0] + 1;
  int sent = 0;
  if (result == 1) {
    result = SendRest(e, framed, length, &sent);
    if (result == 1) return 1;
  }
  // A packet that went out in part must finish, whatever the caller asked.
  const int error = SocketLastError();
  const int waiting = CountPendingPackets(e);
  if (!noQueue || sent) Append(e, framed, sent);
  const int fatal = ReportNetworkError(-1, error, &e.LastError, 0);
  // Counted before the append, so a packet that cannot go out while the list is at its limit costs
  // the connection.
  if (fatal || waiting >= MaxPendingPackets) FreeIPClientInfo(e);
  return 0;
}

int SendRawToConn(int index, const void* body, int n) {
  if (n < 1 || n > 255) return 0;
  uint8_t framed[256];
  framed[0] = (uint8_t)n;
  std::memcpy(framed + 1, body, (size_t)n);
  return SendToConnQueued(index, framed, 0);
}

void SendPacketToConn(int index, const void* data, int length) {
  if (OnlinePacketHook) OnlinePacketHook(index, data, length);
  SendSinglePacket(index, data, length);
}

int SendSinglePacket(int index, const void* data, int length) {
  if (length < 1 || length > 254) return 0;
  uint8_t framed[256];
  // The length counts the kind byte too: 10 bytes of data go out as 11, 1 and the data. That is
  // why data stops at 254.
  framed[0] = (uint8_t)(length + 1);
  framed[1] = 1;  // one game packet
  std::memcpy(framed + 2, data, (size_t)length);
  return SendToConnQueued(index, framed, 0);
}

int SendPosPacketsToConn(int index, const void* positions, int n) {
  if (n < 1 || n > 254) return 0;
  uint8_t framed[256];
  framed[0] = (uint8_t)(n + 1);
  framed[1] = 3;
  std::memcpy(framed + 2, positions, (size_t)n);
  // With noQueue set, positions that cannot go out at once are dropped rather than sent late,
  // unless part of them has gone.
  return SendToConnQueued(index, framed, 1);
}

int CountPosPackets(int n) {
  return n == PosPacketSize ? 1 : n == 2 * PosPacketSize ? 2 : n == 3 * PosPacketSize ? 3 : 0;
}
