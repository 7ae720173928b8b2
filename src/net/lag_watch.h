// The host's watch over an online game's health: the lag of every
// connection, the emergency restart, the network delay, and the sync check
// that every computer holds the same game state; the newcomer's time
// synchronisation (packet 34) and the block handlers of these services.
#pragma once
#include <cstdint>

enum { SyncRecordSize = 24, SyncPartCount = 20 };

extern float SmoothedLag;
extern int LagFrames;          // frames of the last 400 whose steps fell behind
extern uint32_t NextSyncCheck;  // step of the next sync check
extern int HostTextReason;     // reason byte of the host's last text (guest)
extern int QuietRemoval;       // set while every connection is removed
extern int LagEmergency;       // the host's emergency restart was announced

// Clears the watch for a new session.
void ResetLagWatch();
// Every frame with multiplayer on: packet 13 every 800 frames.
void SendLagReport();
// Counts a frame whose steps waited behind network time less the delay.
void CountLagFrame();
// Host, every frame.
void MonitorLag();
// The next sync check waits at least 200 more steps.
void DelaySyncCheck();
// Host, from SendGameBlock: queues the check request (36) when due.
void RunSyncCheck(const uint8_t* block, int length);
// The 24-byte sync record of this computer's shared state: type 47, then
// one digest byte per part (SyncPartNames), the rest zero.
void BuildSyncRecord(uint8_t* out24);
extern const char* const SyncPartNames[SyncPartCount];
// Tests watch the digests every computer computes at a check.
extern void (*SyncDigestHook)(uint32_t step, const uint8_t* record24);

// The host's packet 34 to a newcomer: the next step and the replay base.
void SendTimeSync(int entry, uint32_t step, uint32_t replayBase);
void HandleTimeSync(const uint8_t* packet, int length);
extern uint32_t ReplayBase;

// The handlers of the block types of the network's own state (12, 13, 32,
// 33, 36, 47, 63).
void InstallLagWatchHandlers();
