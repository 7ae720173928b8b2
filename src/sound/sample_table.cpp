/*
 * Fills Samples from one WAV file per entry of SampleNames and owns the loaded value arrays.
 * Loading frees the whole table first, so no Data pointer may be kept across a reload.
 */
#include "sound/sample_table.h"

#include <cstdio>

#include "sound/wav_file.h"

const char* const SampleNames[SampleCount] = {
    "ButtonClick", "Message", "SysMessage", "InvalidKey", "Error", "WinRace", "FinishRace", "Road",
    "SkidRoadLight", "SkidRoadHeavyPre", "SkidRoadHeavyMinor", "SkidRoadHeavyMajor", "SkidGrass",
    "SkidDirt", "SkidSand", "ScrapeHard", "ScrapeSoft", "WindExternal", "Horn1", "Horn2", "Horn3",
    "Horn4", "Horn5"};

WaveSample Samples[SampleCount];

void LoadInterfaceSamples() {
  FreeInterfaceSamples();
  for (int i = 0; i < SampleCount; ++i) {
    char path[64];
    snprintf(path, sizeof path, "data\\sound\\%s.wav", SampleNames[i]);
    // Indices from 7 up are mixed down, padded for looping and capped at 1048576 values.
    const int loop = i >= FirstLoopSample;
    WavData w;
    // A failed entry stays zeroed, as the free above left it.
    if (!LoadWav(nullptr, path, loop, loop ? LoopSampleMaximum : 0x7fffffff, loop, &w)) continue;
    Samples[i].Stereo = (uint8_t)w.Stereo;
    Samples[i].Count = w.Count;
    Samples[i].Data = w.Values;
  }
}

void FreeInterfaceSamples() {
  for (WaveSample& s : Samples) {
    delete[] s.Data;
    s = WaveSample{};
  }
}
