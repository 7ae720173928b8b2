#include "remote/tessel.h"

int TesselState = 0;
uint8_t TesselFlags = 0;
char TesselPort[8] = "0";

static void (*SendHook)(const void*, int) = nullptr;

namespace Tessel {
int Initialise() { return 0; }

void Send(const void* data, int size) {
  if (TesselState != 2) return;
  if (SendHook) SendHook(data, size);
}

void Shutdown() { TesselState = 0; }

void SetSendHook(void (*hook)(const void* data, int size)) { SendHook = hook; }
}  // namespace Tessel
