/*
 * Keeps the computers of an online game in step and reports when they are not. The host tunes the
 * shared NetDelay from the late frames CountLagFrame counts, and RunSyncCheck queues a request at
 * which each computer digests its state; guests queue their record back and OnSyncReply compares
 * it with HostRecord. MonitorLag names the guests that stay silent. Expected and FirstCheckPassed
 * are indexed by connection, so SyncConnRemoved must follow moves in that table. HandleTimeSync
 * sets the receiver's clocks to the sender's step.
 */
#include "net/lag_watch.h"

#include <cstdio>
#include <cstring>

#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/guest_join.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "race/race.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

float SmoothedLag = 0.0f;
int LagFrames = 0;
uint32_t NextSyncCheck = 0;
int HostTextReason = 0;
int QuietRemoval = 0;
int LagEmergency = 0;
uint32_t ReplayBase = 0;
void (*SyncDigestHook)(uint32_t step, const uint8_t* record24) = nullptr;

// In the order of the record's digest bytes; the leading space lets OnSyncReply chain the names of
// differing parts.
const char* const SyncPartNames[SyncPartCount] = {" COUNT", " MPSYS", " CONNS", " VOTE", " READY", " RACE", " PLY",
                                                  " COL",   " SET",   " WIND",  " OBJS",  " CAR",   " WHL", " ENG",
                                                  " RES",   " R1",    " R2",    " R3",    " R4",    " MAIN"};

namespace {

enum { SyncAnswerMs = 2000, LagFramePeriod = 400, LagReportPeriod = 800, SyncPeriod = 1200 };
enum { EmergencyBlocks = 4000, RestartBlocks = 4100 };

int FrameCount = 0, ReportFrames = 0;
// The host's record at the last check, which guests and when it was asked.
uint8_t HostRecord[SyncRecordSize];
uint8_t Expected[MaxConnections];
// Until a guest has matched once, a difference is reported as JOOS with reason 2, afterwards as
// OOS with reason 3.
uint8_t FirstCheckPassed[MaxConnections];
uint32_t RequestTime = 0;
int SyncRunning = 0;

// One digest byte: a 32-bit FNV fold of the bytes, folded again to 8 bits.
struct Digest {
  uint32_t H = 2166136261u;
  void Add(const void* p, int n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (int i = 0; i < n; ++i) H = (H ^ b[i]) * 16777619u;
  }
  void AddInt(int32_t v) { Add(&v, 4); }
  uint8_t Byte() const { return (uint8_t)(H ^ H >> 8 ^ H >> 16 ^ H >> 24); }
};

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

void ConnName(int conn, char out[25]) {
  std::memcpy(out, Connections[conn].Name, 24);
  out[24] = 0;
}

// Packet 43: reason, dialog flag, code page, the text.
void SendText(int entry, const char* text, int reason) {
  uint8_t p[68] = {43, (uint8_t)reason, 0, 0};
  std::snprintf(reinterpret_cast<char*>(p + 4), 64, "%s", text);
  SendPacketToConn(entry, p, 68);
}

void SendTextToAll(const char* text, int affected, int affectedReason) {
  for (int i = 0; i < IPClientCount; ++i) SendText(i, text, IPClients[i].ConnIndex == affected ? affectedReason : 0);
}

void OnNetDelay(const uint8_t* p, int, int) { NetDelay = p[1] > 100 ? 100 : p[1]; }

void OnLagReport(const uint8_t* p, int, int conn) { Connections[conn].LagReport = p[1]; }

void OnGuestConnecting(const uint8_t*, int, int) {
  PlayerConnecting = 1;
  AddInfoMessage("A new guest is connecting");
  if (IsHost && OnlineMode == ONLINE_HOST) SendGuestList();
}

void OnLeaving(const uint8_t* p, int, int) {
  if (Connection* c = FindConnByUCID(p[1])) c->Leaving = 1;
  else if (NetworkDebug) AddMessage("Can't remove - Unknown!", &LightGrey, -1);
}

// At the step of the request every computer takes its record; guests answer.
void OnSyncRequest(const uint8_t*, int, int) {
  uint8_t record[SyncRecordSize];
  BuildSyncRecord(record);
  if (SyncDigestHook) SyncDigestHook(NetStepClock, record);
  if (IsHost && OnlineMode == ONLINE_HOST) {
    // The host sends no reply; its record at this same step is the reference for the replies that
    // follow.
    std::memcpy(HostRecord, record, sizeof record);
    return;
  }
  if (OnlineMode == ONLINE_GUEST) QueueGamePacket(record, SyncRecordSize);
}

void OnSyncReply(const uint8_t* p, int, int conn) {
  if (!IsHost || OnlineMode != ONLINE_HOST || conn == OwnConnIndex) return;
  char name[25];
  ConnName(conn, name);
  // Also reached by an answer that comes after MonitorLag gave up on it and cleared the mark.
  if (!Expected[conn]) {
    AddMessageFormat("%s^8 - Unexpected Sync Reply", name);
    return;
  }
  Expected[conn] = 0;
  char parts[160] = "";
  // Byte 0 is the packet type, so part i sits at byte 1 + i. The length test leaves room for the
  // terminator.
  for (int i = 0; i < SyncPartCount; ++i)
    if (p[1 + i] != HostRecord[1 + i] && std::strlen(parts) + std::strlen(SyncPartNames[i]) < sizeof parts)
      std::strcat(parts, SyncPartNames[i]);
  if (!parts[0]) {
    FirstCheckPassed[conn] = 1;
    return;
  }
  char text[200];
  std::snprintf(text, sizeof text, "%c %s^1 : %s -%s", 155, name, FirstCheckPassed[conn] ? "OOS" : "JOOS", parts);
  AddMessage(text, &LightRed, -1);
  SendTextToAll(text, conn, FirstCheckPassed[conn] ? 3 : 2);
}

}  // namespace

void ResetLagWatch() {
  SmoothedLag = 0.0f;
  LagFrames = FrameCount = ReportFrames = 0;
  NextSyncCheck = 800;
  HostTextReason = 0;
  LagEmergency = 0;
  SyncRunning = 0;
  std::memset(Expected, 0, sizeof Expected);
  std::memset(FirstCheckPassed, 0, sizeof FirstCheckPassed);
  std::memset(HostRecord, 0, sizeof HostRecord);
}

void SendLagReport() {
  // The host is left out because MonitorLag already smooths its value; a second update here would
  // make it move faster.
  if (!IsHost) {
    int sum = 0;
    for (int i = 0; i < ConnectionCount; ++i)
      if (i != OwnConnIndex) sum += Connections[i].Lag;
    // A steady average of 50 moves the value from 0 to 1, then to 1.98. With a single connection
    // the divisor would be 0.
    if (ConnectionCount > 1) SmoothedLag = 0.98f * SmoothedLag + 0.02f * (float)sum / (float)(ConnectionCount - 1);
  }
  if (++ReportFrames < LagReportPeriod) return;
  ReportFrames = 0;
  const float lag = SmoothedLag < 0.0f ? 0.0f : SmoothedLag > 255.0f ? 255.0f : SmoothedLag;
  const uint8_t report[4] = {13, (uint8_t)lag, 0, 0};
  QueueGamePacket(report, 4);
}

void CountLagFrame() {
  // With NetTime 1000 and NetDelay 20 a frame counts as late while NetStepClock is below 980; the
  // signed difference still holds when the clocks wrap.
  if ((int32_t)(NetStepClock - (NetTime - (uint32_t)NetDelay)) < 0) ++LagFrames;
}

void MonitorLag() {
  if (!IsHost || OnlineMode != ONLINE_HOST || GameState == 3 || ConnectionCount <= 0) return;
  const Connection& own = Connections[OwnConnIndex];
  // Above 4000 the warning goes out once, held back afterwards by LagEmergency; above 4100 the
  // connections are removed and an exit is requested. Until the lag drops, the rest of the
  // function is skipped.
  if (own.Lag > EmergencyBlocks) {
    if (!LagEmergency) {
      LagEmergency = 1;
      char text[64];
      std::snprintf(text, sizeof text, "%c HOST^1 : Emergency Restart", 155);
      SendTextToAll(text, -1, 0);
      AddMessage(text, &LightRed, -1);
    }
    if (own.Lag > RestartBlocks) {
      RemoveAllConns();
      ExitRequest = 2;
    }
    return;
  }
  if (ConnectionCount > 1) {
    int sum = 0;
    for (int i = 0; i < ConnectionCount; ++i)
      if (i != OwnConnIndex) sum += Connections[i].Lag;
    SmoothedLag = 0.98f * SmoothedLag + 0.02f * (float)sum / (float)(ConnectionCount - 1);
  }
  // A guest that does not answer the check in time is named to everyone.
  if (SyncRunning && GameTime - RequestTime > SyncAnswerMs) {
    SyncRunning = 0;
    for (int i = 0; i < ConnectionCount; ++i) {
      if (!Expected[i]) continue;
      Expected[i] = 0;
      char name[25], text[64];
      ConnName(i, name);
      std::snprintf(text, sizeof text, "%c %s^1 : Sync Late", 155, name);
      AddMessage(text, &LightRed, -1);
      SendTextToAll(text, -1, 0);
    }
  }
  if (++FrameCount < LagFramePeriod) return;
  FrameCount = 0;
  const int frames = LagFrames;
  // Cleared before the JoinState test, so frames counted during a skipped period don't carry over
  // to the next.
  LagFrames = 0;
  if (JoinState > JS_ACCEPTED) return;
  int delay = NetDelay;
  // From 5 to 25 late frames in 400 calls the delay stays, which keeps it from swinging: at delay
  // 20, 30 late frames give 21, 10 change nothing and 2 give 19.
  if (frames > 25 && delay < 100) ++delay;
  else if (frames < 5 && delay > 0) --delay;
  if (delay == NetDelay) return;
  // NetDelay is not set here: the change travels through the queue and OnNetDelay applies it, on
  // the host too. The sync record digests the value, so the computers have to agree on it at each
  // check.
  const uint8_t packet[4] = {12, (uint8_t)delay, 0, 0};
  QueueGamePacket(packet, 4);
}

void SyncConnRemoved(int removed, int last) {
  if (removed < 0 || last < removed || last >= MaxConnections) return;
  Expected[removed] = Expected[last], FirstCheckPassed[removed] = FirstCheckPassed[last];
  Expected[last] = FirstCheckPassed[last] = 0;
}

void DelaySyncCheck() {
  // Only postpones: at step 1000 a check due at 1100 moves to 1200, one due at 1500 stays.
  if ((int32_t)(NextSyncCheck - (NetStepClock + 200)) < 0) NextSyncCheck = NetStepClock + 200;
}

void RunSyncCheck(const uint8_t*, int length) {
  // A call turned away for its length leaves NextSyncCheck alone, so the check stays due and a
  // later call tries again.
  if (!IsHost || OnlineMode != ONLINE_HOST || ConnectionCount < 2 || length >= 64) return;
  if ((int32_t)(NetStepClock - NextSyncCheck) < 0) return;
  const uint32_t r = (uint32_t)StepFrameRandom();
  uint8_t request[8] = {36, 0, 0, 0};
  Put32(request + 4, r | r << 16);
  QueueGamePacket(request, 8);
  for (int i = 0; i < ConnectionCount; ++i) Expected[i] = i != OwnConnIndex;
  RequestTime = GameTime;
  SyncRunning = 1;
  // At 10 ms a step this is 12 seconds, well beyond the 2 seconds guests have to answer.
  NextSyncCheck = NetStepClock + SyncPeriod;
}

void BuildSyncRecord(uint8_t* out) {
  std::memset(out, 0, SyncRecordSize);
  out[0] = 47;
  Digest d[SyncPartCount];
  const Race* race = CurrentRace;
  d[0].AddInt(ConnectionCount);
  d[0].AddInt(race ? race->SlotCount : -1);
  d[1].AddInt(NetDelay);
  for (int i = 0; i < ConnectionCount; ++i) {
    const Connection& c = Connections[i];
    d[2].Add(&c.UCID, 1), d[2].Add(&c.Leaving, 1), d[2].Add(c.Name, 32);
    d[3].AddInt(c.Vote);
    d[4].Add(&c.Ready, 1);
  }
  if (race) {
    d[5].Add(race->Track, 32);
    d[5].AddInt(race->Configuration), d[5].AddInt(race->Reversed);
    d[5].Add(&race->QualifyingLength, 1), d[5].Add(&race->RaceLength, 1);
    for (int i = 0; i < race->SlotCount && i < Race::MaxSlots; ++i) {
      const PlayerInfo& p = race->Slots[i].Info;
      const uint8_t computer = (uint8_t)(p.Kind & 2);
      d[6].Add(p.Name, 32), d[6].Add(&p.Connection, 1), d[6].Add(&p.PlayerId, 1), d[6].Add(&computer, 1);
      d[7].AddInt(p.SkinTime), d[7].Add(p.HelmetSkin, 16);
      d[8].Add(&race->Slots[i].Choice, sizeof(CarChoice));
    }
    d[9].Add(&race->Wind, 1);
    d[14].Add(&race->ResultCount, 1);
    // Results are dealt over four digests, so a difference points at fewer of them: index 5 goes
    // to d[16], shown as R2.
    for (int i = 0; i < race->ResultCount && i < Race::MaxResults; ++i) d[15 + (i & 3)].Add(&race->Results[i], sizeof(RaceResult));
    d[19].Add(&race->SessionState, 1);
    d[19].Add(&race->ResultsPending, 1);
  }
  // The world's objects and the cars' motion follow lossy records, not the
  // blocks: their bytes stay 0.
  for (int i : {10, 11, 12, 13}) d[i] = Digest{};
  for (int i = 0; i < SyncPartCount; ++i) out[1 + i] = d[i].Byte();
  // An untouched Digest does not fold to 0 but to 0xC5, its start value's bytes 81, 1C, 9D and C5
  // combined, so the zeroes are written here.
  for (int i : {10, 11, 12, 13}) out[1 + i] = 0;
}

void SendTimeSync(int entry, uint32_t step, uint32_t replayBase) {
  uint8_t p[12] = {34, 0, 0, 0};
  Put32(p + 4, step);
  Put32(p + 8, replayBase);
  SendPacketToConn(entry, p, 12);
}

void HandleTimeSync(const uint8_t* p, int length) {
  if (length < 12) return;
  if (NetworkDebug) AddMessageInt("RXPacket %d", 34, &LightGrey);
  const uint32_t step = Get32(p + 4);
  // The limit keeps step * 10 + 8000 below 2^31: the largest step let through, 214740364, gives
  // 2147411640.
  if (step > 0x7FFFFFFFu / 10u - 8000u) return;  // no clock that far
  // GameTime only moves forward, and NetClockStart ends up at 8000 or more: step 500 with GameTime
  // 3000 gives 13000 and 8000.
  if (GameTime < step * 10 + 8000) GameTime = step * 10 + 8000;
  NetClockStart = GameTime - step * 10;
  for (int i = 0; i < ConnectionCount; ++i) {
    Connection& c = Connections[i];
    // A connection with blocks already stored keeps its own count, which would otherwise no longer
    // match them.
    if (c.RingUsed == 0) {
      c.BlocksReceived = step;
      c.Lag = 0;
    } else if (NetworkDebug) {
      AddMessageInt("Difference %d", (int)(c.BlocksReceived - step), &LightGrey);
    }
  }
  NetTime = NetStepClock = GameBlock.Time = step;
  ReplayBase = Get32(p + 8);
  Join.TimeSynced = 1;
}

void InstallLagWatchHandlers() {
  SetGamePacketHandler(12, OnNetDelay);
  SetGamePacketHandler(13, OnLagReport);
  SetGamePacketHandler(32, OnGuestConnecting);
  SetGamePacketHandler(20, HandleNewUser);
  SetGamePacketHandler(33, HandleGuestFailed);
  SetGamePacketHandler(36, OnSyncRequest);
  SetGamePacketHandler(47, OnSyncReply);
  SetGamePacketHandler(63, OnLeaving);
}
