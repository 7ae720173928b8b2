// Every render state and texture-stage state goes through this cache: a
// change is queued and reaches the device at the next flush only when it
// differs from what the device holds.
#pragma once
#include <cstdint>

struct CachedState {
  uint32_t device;  // value the device holds
  uint32_t wanted;  // value last asked for
  int32_t slot;     // queue slot, -1 when not queued
};

struct RenderStateCacheRecord {
  CachedState entries[172];
  uint32_t queue[16][2];  // (state, value)
  int count;
};

struct StageStateCacheRecord {
  CachedState entries[8][29];
  uint32_t queue[8][16][2];
  int count[8];
};

extern RenderStateCacheRecord RenderStateCache;
extern StageStateCacheRecord StageStateCache;
extern int StateCacheRead;

int IsValidRenderState(uint32_t state);
int IsValidStageState(uint32_t state);

int ReadStateCache();
int SetRenderStateCached(uint32_t state, uint32_t value);
int SetStageStateCached(uint32_t stage, uint32_t state, uint32_t value);
uint32_t GetRenderStateCached(uint32_t state);
uint32_t GetStageStateCached(uint32_t stage, uint32_t state);
void FlushStateCache();
void ReapplyStateCache();
int CloseStateCache();
// Float-valued states (fog start and end) carry their bits.
uint32_t FloatStateValue(float f);
