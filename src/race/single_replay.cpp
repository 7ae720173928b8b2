#include "race/single_replay.h"

void WriteSPRControls(int, const uint8_t*, int) {}
void WriteSPRCheck(uint32_t) {}
void PlaySPRStep(uint32_t) {}
