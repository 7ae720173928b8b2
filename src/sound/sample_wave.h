// An engine's sample slot to and from a WAV file: read mixed down to mono,
// kept as floats in 16-bit scale; written as a mono 44,100 Hz WAV.
#pragma once

struct SampleSlot;
struct Screen;

// Replaces the slot's samples with the file's (at most maximum values; loop
// padding for looping samples). 1 on success; the slot stays as it was on
// failure.
int SampleLoadWave(SampleSlot* slot, Screen* owner, const char* path, int maximum, int loopPad);
int SampleSaveWave(const SampleSlot* slot, Screen* owner, const char* path);
