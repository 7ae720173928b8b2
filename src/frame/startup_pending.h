// Start-up calls whose subsystems are being completed; each moves to its own
// header as it lands.
#pragma once
#include <cstdint>

void CheckGraphicsCaps();

int PreInitialiseD3D(int useHVS, int zbdSelect, int hazeEffect, int verticalSync, int adapter);
struct DisplayModeEntry {
  uint8_t Flag, Refresh;
  uint16_t Is16Bit;
  int Width, Height;
};
int AdapterModeCount();
const DisplayModeEntry* AdapterMode(int index);
int AdapterDesktop(int* width, int* height, int* refresh, int* format);
