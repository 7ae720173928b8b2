// The socket entries of the online game: up to 24 in a packed table (on a
// guest entry 0 is the host), each with its TCP socket, the peer's addresses,
// the reassembly buffer that cuts its byte stream back into messages and the
// list of framed packets that could not go out yet. Every TCP message is one
// length byte (1..255) and that many body bytes.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/net_sockets.h"

enum { MaxIPClients = 24, StreamBufferSize = 4096, MaxPendingPackets = 64 };

struct PendingPacket {
  PendingPacket* Next;
  int Length, Sent;  // framed bytes and how many of them already went out
  uint8_t Bytes[256];
};

struct StreamBuffer {
  uint8_t Data[StreamBufferSize];
  int Fill;
  int Length;  // the length byte of the message being handled
  // Framed messages gathered for one send (the host's forwarded blocks).
  uint8_t Out[StreamBufferSize];
  int OutFill;
};

struct IPClientInfo {
  int Active;     // sends go out only while set; a failed send clears it
  int ConnIndex;  // the connection this socket serves, -1 a joiner
  int Socket;     // -1 closed
  NetAddress TcpPeer, UdpPeer;  // the UDP address stays 0 until the peer's hello
  char AddressText[16];
  PendingPacket* Pending;
  int LastError;
  uint32_t Challenge;
  uint16_t Word, Version;
  uint8_t Fatal, SessionId, JoinStage, PasswordStep, Spare, AdmissionMark, TcpPositions, Admin, Welcome;
  int MasterTicket;
  char UserName[24];
  uint32_t Time;
  uint8_t FatalReason;  // why the host freed it: bye reason + 1, 0 a failed send
  StreamBuffer* Buffer;  // owned
};

extern IPClientInfo IPClients[MaxIPClients];
// Packed from index 0. A connect thread writes the entry after the last
// under the lock and then raises the count.
extern std::atomic<int> IPClientCount;
extern std::mutex IPClientLock;
extern int NetworkDebug;   // diagnostic message lines
int ToggleNetworkDebug();  // the new state

// A fresh entry: all zero, socket -1, an empty buffer of its own.
void InitIPClientInfo(IPClientInfo& entry);
// Closes the socket and frees the buffer and the pending list; sets Fatal.
void FreeIPClientInfo(IPClientInfo& entry);
// Frees entry i and moves every later entry one place down.
void RemoveIPClientInfo(int i);
void RemoveAllIPClients();

// Feeds n received bytes through the entry's buffer, calling the handler with
// each whole message (index, body length, body). 1 when the stream is broken
// (a length of 0); 0 otherwise, also when the handler freed the entry, after
// which nothing more is delivered.
typedef void (*StreamMessageHandler)(int index, int length, const uint8_t* body);
int ReassembleStream(IPClientInfo& entry, const uint8_t* data, int n, int index, StreamMessageHandler handler);

// Names a failed send or receive (result 0: nothing sent); 1 when fatal. A
// non-fatal error already in the cell is not reported again.
int ReportNetworkError(int result, int error, int* cell, int quiet);
const char* SocketErrorName(int error);

// {n, body} in one send while the entry is active; a fatal failure frees it.
int SendFramed(IPClientInfo& entry, const void* body, int n);
// The framed packet after any pending ones. A packet that cannot go out waits
// (unless noQueue); a fatal error or a 65th waiting packet frees the entry. A
// packet the system took only part of always finishes first.
int SendToConnQueued(int index, const uint8_t* framed, int noQueue);
int SendRawToConn(int index, const void* body, int n);
// The framed packet gathered with others for the entry, sent in one go by
// FlushConnBatches (or before anything else goes to the entry), with the
// same pending-list rules as SendToConnQueued for every packet in it.
void BatchToConn(int index, const uint8_t* framed);
void FlushConnBatches();
// {n + 1, 1, packet}: one game packet (SendPacketToConn without the test hook).
int SendSinglePacket(int index, const void* packet, int n);
int SendPosPacketsToConn(int index, const void* positions, int n);  // kind 3, never queued
int CountPendingPackets(const IPClientInfo& entry);
// The stream send the table uses (SocketSend; tests narrow it).
extern int (*StreamSend)(int socket, const void* data, int n);
// 68, 136 and 204 bytes carry 1, 2 and 3 car records; anything else none.
int CountPosPackets(int n);
