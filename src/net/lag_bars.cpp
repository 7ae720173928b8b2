/*
 * Draws, while NetworkDebug is set, one bar per connection for how many blocks it is ahead of
 * NetStepClock.
 */
#include <algorithm>

#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/lag_watch.h"
#include "ui/panels.h"

void DrawLagBars() {
  if (!NetworkDebug || ConnectionCount <= 0) return;
  const float left = 0.70f, right = 0.98f, bottom = 0.95f;
  const float width = (right - left) / (float)MaxConnections;
  SetInterfaceBlending(1);
  for (int i = 0; i < ConnectionCount; ++i) {
    // The difference is read as signed, so a connection 3 blocks behind gives -3 and is drawn as 0
    // ahead, not as a huge lead.
    const int ahead = std::max(0, (int)(Connections[i].BlocksReceived - NetStepClock));
    const float height = 0.004f * (float)std::min(ahead, (int)BlockLead) + 0.002f;
    const uint32_t colour = ahead == 0 ? 0xFFFF4040u : ahead < 10 ? 0xFFFFB000u : 0xFF40FF40u;
    const float x0 = left + width * (float)i;
    QueueFilledRect(x0, bottom - height, x0 + width * 0.8f, bottom, colour);
  }
  FlushPanelBatch();
  SetInterfaceBlending(0);
}
