// What the fixed step asks of the single-player replay (recording and
// playback come with the replay files; until then nothing is written or played).
#pragma once
#include <cstdint>

// One control packet of a slot: count triples of {input index, value low, value high}.
void WriteSPRControls(int slot, const uint8_t* pairs, int count);
void WriteSPRCheck(uint32_t checksum);
// Stores the recorded control changes of the step into the cars.
void PlaySPRStep(uint32_t step);
