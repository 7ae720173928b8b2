// Outgoing TCP connections opened on worker threads, eight at most at once,
// so the frame loop never waits. A slot goes free, running, free (or running,
// cancelled, free); the main thread watches its progress and error.
#pragma once
#include <atomic>
#include <cstdint>

enum { ConnectSlotCount = 8 };
enum { SLOT_FREE = 0, SLOT_RUNNING = 1, SLOT_CANCELLED = 2 };
enum { CONNECT_NONE = 0, CONNECT_CONNECTED = 1, CONNECT_IN_TABLE = 2 };
enum {
  CONNECT_ERROR_NONE = 0, CONNECT_ERROR_FAILED = 1, CONNECT_ERROR_EVENTS = 2, CONNECT_ERROR_HANDSHAKE = 3,
  CONNECT_ERROR_RESOLVE = 4, CONNECT_ERROR_SOCKET = 5
};

struct ConnectSlot {
  std::atomic<uint8_t> State, Progress, Error;
};
extern ConnectSlot ConnectSlots[ConnectSlotCount];

struct IPClientInfo;
// The join handshake a connect thread sends once connected (kind chooses it);
// 1 sent. Null: nothing to send.
extern int (*SendConnectHandshake)(IPClientInfo& entry, int kind);

int FindFreeThreadSlot();
// 1 when the thread runs (it has copied its parameters); 0 when none could be
// started (the slot is free again).
int StartClientConnect(int slot, const char* address, const char* port, int connIndex, int sendHandshake, int kind);
void CancelClientConnect(int slot);
// The slot's error as a failure message line.
void ReportClientConnectError(int slot);
// A decimal port text, 1..65535; 0 when it is none.
int ParsePort(const char* text);
// Cancels every running connect and waits for the threads (network close,
// shutdown).
void JoinConnectThreads();
