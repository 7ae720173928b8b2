// The frame loop's pacing and game clock.
#pragma once
#include <cstdint>

struct FrameClockState {
  uint32_t Previous;        // frame start after the pacing sleep
  float Carry;              // fraction kept while the game runs slowly
  uint32_t CorrectionQ;     // last clock-correction period seen
  uint32_t LastClockText;   // last refresh of the clock texts
  int ClockTextToggle;      // 0 local time next, 1 UTC next
};
extern FrameClockState FrameClock;

void FillClockCorrectionPeriods();
// Resets the clock at the end of start-up.
void StartFrameClock();
// Pacing, clock texts, FrameStep and GameTime for one frame.
void AdvanceFrameClock();
// The FrameStep of an elapsed time at the current speed, keeping the carry.
int ComputeFrameStep(int elapsed, float speed, float* carry);
