// A guest keeps its network clock on the host's: for every block from the
// host it looks at how late that block is here and how late ours are there,
// moves the session start by a few milliseconds and, over time, the frame
// loop's clock-rate adjustment (ClockCorrection, -50..50, 0.2 % a unit).
#pragma once
#include <cstdint>

struct ClockWatch {
  int Counter;                   // host blocks, 0..23
  int MinLagHere, MinLagThere;   // smallest lags over the count, 32767 at the start
  int Late[5], LateCount;        // milliseconds the host's blocks came late
  int Early[5], EarlyCount;      // milliseconds ours came late there
  int Directions[4];             // the last corrections of the session start
  int SamplesSinceAdjust;
  uint32_t LastAdjustTime;       // GameTime of the last rate change
};
extern ClockWatch GuestClock;

void ResetClockWatch(ClockWatch& w, uint32_t now);
// One block from the host: lagHere its lag here (blocks, negative late),
// lagThere the lag of ours the host reports; now the GameTime. Moves
// NetClockStart and ClockCorrection.
void CorrectClock(ClockWatch& w, int lagHere, int lagThere, uint32_t now);
