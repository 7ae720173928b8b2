// The 23 samples of "data\sound": the interface sounds (0-4), the race
// results (5, 6) and the car-sound loops (7-22).
#pragma once
#include <cstdint>

struct WaveSample {
  uint8_t Stereo;
  int32_t Count;   // 16-bit values
  int16_t* Data;   // owned
};

enum {
  SampleButtonClick, SampleMessage, SampleSysMessage, SampleInvalidKey, SampleError, SampleWinRace,
  SampleFinishRace, SampleRoad, SampleSkidRoadLight, SampleSkidRoadHeavyPre, SampleSkidRoadHeavyMinor,
  SampleSkidRoadHeavyMajor, SampleSkidGrass, SampleSkidDirt, SampleSkidSand, SampleScrapeHard,
  SampleScrapeSoft, SampleWindExternal, SampleHorn1, SampleHorn2, SampleHorn3, SampleHorn4, SampleHorn5,
  SampleCount
};
enum { FirstLoopSample = SampleRoad, LoopSampleMaximum = 1048576 };

extern const char* const SampleNames[SampleCount];
extern WaveSample Samples[SampleCount];

void LoadInterfaceSamples();
void FreeInterfaceSamples();
