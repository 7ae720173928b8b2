/*
 * Runs the online session's work before and after the game steps; both calls do nothing offline or
 * in game state 3.
 */
#include "net/network_frame.h"

#include "frame/globals.h"
#include "net/car_positions.h"
#include "net/game_blocks.h"
#include "net/lag_watch.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "net/http_download.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

void NetworkFrameStart(int sendPending) {
  if (OnlineMode == ONLINE_NONE || GameState == 3) return;
  PollConnections();
  // The signed difference keeps the comparison right when the times wrap past 32 bits: the block
  // is due once its time lies behind NetTime.
  if ((int32_t)(GameBlock.Time - NetTime) < 0 || sendPending) SendGameBlock(1);
  if (OnlineMode == ONLINE_GUEST && CheckHostConnection()) {
    RemoveAllConns();
    ExitRequest = 1;
  }
  PollUDP();
}

void NetworkFrameEnd() {
  if (OnlineMode == ONLINE_NONE || GameState == 3) return;
  SendCarStates();
  CountLagFrame();
  MonitorLag();
  // Skins other players use: the next download, and what the last one said.
  StartNextSkinDownload();
  ShowResumedMessage();
  char text[128];
  if (TakeDownloadMessage(text, sizeof text)) AddMessage(text, &TextPalette.LightRed, -1);
}
