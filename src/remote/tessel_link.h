// The link's own state, shared by its receiving and sending files.
#pragma once
#include <cstdint>

#include "platform/net_sockets.h"

struct TesselLink {
  int Socket = -1;
  NetAddress Peer{};
  uint16_t ReplyPort = 0;
  int ReportInterval = 0;  // ms, 0 none
  uint32_t Now = 0, LastReceive = 0, LastReply = 0, NextReport = 0, NextResend = 0;
  uint16_t Sequence = 0;
  uint8_t LastState[28]{};
  uint8_t Camera[32]{};  // the last camera record received
  int CameraRequest = 0; // the free view takes the camera record
};
extern TesselLink Link;

// Connected: state 1 and the resend queue emptied (the sequence goes on).
void TesselClose();
// Removes the queued packet of that sequence; 0 when none is queued.
int AcknowledgePacket(uint16_t sequence);
int QueuedPacketCount();
// One datagram from the link's socket.
void ReceiveTesselPacket(const uint8_t* data, int n, const NetAddress& from);
