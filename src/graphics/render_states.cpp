// The render-state and stage-state cache.
#include "graphics/render_states.h"

#include <cstring>

#include "graphics/d3d_device.h"

RenderStateCacheRecord RenderStateCache;
StageStateCacheRecord StageStateCache;
int StateCacheRead = 0;

// ReadStateCache and ReapplyStateCache walk the whole table by number; the gaps refused here keep
// them from passing those numbers to the device.
int IsValidRenderState(uint32_t s) {
  if (s < 7 || s >= 172) return 0;
  if (s >= 64 && s <= 95) return 0;
  switch (s) {
    case 11: case 12: case 13: case 17: case 18: case 21: case 31: case 32: case 33: case 39: case 41: case 43:
    case 44: case 45: case 46: case 49: case 51: case 144:
      return 0;
    default: return 1;
  }
}

int IsValidStageState(uint32_t s) { return (s >= 1 && s <= 6) || s == 11 || (s >= 13 && s <= 28); }

// Copies the bits without converting the number: 1.0f becomes 0x3F800000.
uint32_t FloatStateValue(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

// Has to run before the first cached set: it marks each entry as unqueued with slot -1, while a
// zeroed entry would look as if it sat in queue slot 0. A second call returns -1 until
// CloseStateCache.
int ReadStateCache() {
  if (StateCacheRead) return -1;
  for (uint32_t s = 0; s < 172; s++) {
    CachedState& e = RenderStateCache.entries[s];
    uint32_t v = 0;
    if (IsValidRenderState(s) && D3DDevice) D3DDevice->GetRenderState(s, &v);
    e.device = e.wanted = v;
    e.slot = -1;
  }
  RenderStateCache.count = 0;
  for (uint32_t stage = 0; stage < 8; stage++) {
    for (uint32_t s = 0; s < 29; s++) {
      CachedState& e = StageStateCache.entries[stage][s];
      uint32_t v = 0;
      if (IsValidStageState(s) && D3DDevice) D3DDevice->GetTextureStageState(stage, s, &v);
      e.device = e.wanted = v;
      e.slot = -1;
    }
    StageStateCache.count[stage] = 0;
  }
  StateCacheRead = 1;
  return 0;
}

// Returns the queue slot, or -1 for a state out of range. Setting a queued state again replaces
// its value in the same slot, so the last value before a flush wins.
int SetRenderStateCached(uint32_t state, uint32_t value) {
  if (state >= 172) return -1;
  CachedState& e = RenderStateCache.entries[state];
  if (e.slot < 0) {
    // A seventeenth different state empties the queues first and then takes slot 0.
    if (RenderStateCache.count >= 16) FlushStateCache();
    e.slot = RenderStateCache.count++;
    RenderStateCache.queue[e.slot][0] = state;
  }
  RenderStateCache.queue[e.slot][1] = value;
  e.wanted = value;
  return e.slot;
}

int SetStageStateCached(uint32_t stage, uint32_t state, uint32_t value) {
  if (stage >= 8 || state >= 29) return -1;
  CachedState& e = StageStateCache.entries[stage][state];
  if (e.slot < 0) {
    // One full stage flushes the render states and the other stages too.
    if (StageStateCache.count[stage] >= 16) FlushStateCache();
    e.slot = StageStateCache.count[stage]++;
    StageStateCache.queue[stage][e.slot][0] = state;
  }
  StageStateCache.queue[stage][e.slot][1] = value;
  e.wanted = value;
  return e.slot;
}

// Gives the value last asked for, even while it still waits in the queue; 0 for a number out of
// range.
uint32_t GetRenderStateCached(uint32_t state) { return state < 172 ? RenderStateCache.entries[state].wanted : 0; }

uint32_t GetStageStateCached(uint32_t stage, uint32_t state) {
  return stage < 8 && state < 29 ? StageStateCache.entries[stage][state].wanted : 0;
}

void FlushStateCache() {
  for (int i = 0; i < RenderStateCache.count; i++) {
    uint32_t s = RenderStateCache.queue[i][0], v = RenderStateCache.queue[i][1];
    CachedState& e = RenderStateCache.entries[s];
    e.slot = -1;
    // Compared with the device's value, not the previous request: a state changed from 0 to 1 and
    // back to 0 before the flush costs no device call.
    if (v != e.device && D3DDevice) {
      D3DDevice->SetRenderState(s, v);
      e.device = v;
    }
  }
  RenderStateCache.count = 0;
  for (uint32_t stage = 0; stage < 8; stage++) {
    for (int i = 0; i < StageStateCache.count[stage]; i++) {
      uint32_t s = StageStateCache.queue[stage][i][0], v = StageStateCache.queue[stage][i][1];
      CachedState& e = StageStateCache.entries[stage][s];
      e.slot = -1;
      if (v != e.device && D3DDevice) {
        D3DDevice->SetTextureStageState(stage, s, v);
        e.device = v;
      }
    }
    StageStateCache.count[stage] = 0;
  }
}

// Sends every valid state without comparing, for a device that no longer holds what the cache
// believes, as after a Direct3D reset. Queued changes are not lost when the queues are emptied,
// since wanted already contains them.
void ReapplyStateCache() {
  for (uint32_t s = 0; s < 172; s++) {
    CachedState& e = RenderStateCache.entries[s];
    if (IsValidRenderState(s) && D3DDevice) D3DDevice->SetRenderState(s, e.wanted);
    e.device = e.wanted;
    e.slot = -1;
  }
  RenderStateCache.count = 0;
  for (uint32_t stage = 0; stage < 8; stage++) {
    for (uint32_t s = 0; s < 29; s++) {
      CachedState& e = StageStateCache.entries[stage][s];
      if (IsValidStageState(s) && D3DDevice) D3DDevice->SetTextureStageState(stage, s, e.wanted);
      e.device = e.wanted;
      e.slot = -1;
    }
    StageStateCache.count[stage] = 0;
  }
}

// Flushes what is still queued, then lets ReadStateCache run again.
int CloseStateCache() {
  if (!StateCacheRead) return -1;
  FlushStateCache();
  StateCacheRead = 0;
  return 0;
}
