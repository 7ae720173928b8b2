#include "remote/tessel.h"

#include <cstring>

int TesselState = 0;
uint8_t TesselFlags = 0;
char TesselPort[8] = "0";

int TesselRaceReports = 0;

static void (*SendHook)(const void*, int) = nullptr;

namespace Tessel {
int Initialise() { return 0; }

void Send(const void* data, int size) {
  if (TesselState != 2) return;
  if (SendHook) SendHook(data, size);
}

int IsReporting() { return TesselState == 2 && TesselRaceReports; }

static void SendReport(const char* name, int slot, int value, int32_t time) {
  uint8_t packet[12] = {(uint8_t)name[0], (uint8_t)name[1], (uint8_t)name[2], 0, (uint8_t)slot, (uint8_t)value, 0, 0};
  memcpy(packet + 8, &time, 4);
  Send(packet, sizeof packet);
}

void SendSplit(int slot, int number, int32_t time) { SendReport("SPL", slot, number, time); }

void SendLap(int kind, int slot, int32_t lapTime) { SendReport("LAP", slot, kind, lapTime); }

void Shutdown() { TesselState = 0; }
void SendPlayerLeft(int) {}

void SetSendHook(void (*hook)(const void* data, int size)) { SendHook = hook; }
}  // namespace Tessel
