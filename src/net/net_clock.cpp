/*
 * Steers a guest's network clock from the two lags that come with each host block. A late block on
 * either side goes into that side's ring of five samples, and a full ring moves NetClockStart by
 * their trimmed average and perhaps the clock rate too. When neither side is late, twenty blocks
 * of smallest lags give a correction of at most 2 ms. After a jump or a finished count the next
 * three blocks are ignored.
 */
#include "net/net_clock.h"

#include <algorithm>
#include <cstdio>

#include "frame/globals.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

ClockWatch GuestClock;

namespace {

void Log(const char* format, int value) {
  if (NetworkDebug) AddMessageInt(format, value, &LightGrey);
}

void AdjustRate(ClockWatch& w, int delta) {
  const int before = ClockCorrection;
  ClockCorrection = std::clamp(ClockCorrection + delta, -50, 50);
  if (ClockCorrection != before && NetworkDebug) AddMessageFloat("MP time speed adjust %.1f", (float)ClockCorrection * 0.2f, &LightGrey);
}

// Five samples in: the largest is dropped and the rest averaged.
int Average(int* ring, int& count, int sample) {
  ring[count++] = sample;
  // Samples of 10, 20, 20, 30 and 200 give (280 - 200) / 4 = 20, so one spike hardly counts. The
  // -1 means that the ring is not full yet.
  if (count < 5) return -1;
  count = 0;
  int sum = 0, most = ring[0];
  for (int i = 0; i < 5; ++i) sum += ring[i], most = std::max(most, ring[i]);
  return (sum - most) / 4;
}

// The session start moved by a (later with sign 1, earlier with -1); the rate
// follows when enough samples came since its last change.
void Jump(ClockWatch& w, int a, int sign, uint32_t now) {
  NetClockStart += (uint32_t)(sign * a);
  Log(sign < 0 ? "TCP ER : InitTime -= %d" : "TCP ES : InitTime += %d", a);
  w.Counter = 20;
  // The other ring may already hold four samples, so a second jump can follow after a single new
  // one; it then leaves the rate alone.
  if (w.SamplesSinceAdjust >= 4) {
    const uint32_t since = now - w.LastAdjustTime;
    // A jump of 20 ms that comes 10000 ms after the last rate change asks for 20 * 2500 / 10000 =
    // 5 units.
    if (since > 0) AdjustRate(w, -sign * (int)((int64_t)a * 2500 / (int64_t)since));
    w.LastAdjustTime = now;
    w.SamplesSinceAdjust = 0;
  }
}

}  // namespace

void ResetClockWatch(ClockWatch& w, uint32_t now) {
  w = ClockWatch{};
  w.MinLagHere = w.MinLagThere = 32767;
  w.LastAdjustTime = now;
}

void CorrectClock(ClockWatch& w, int lagHere, int lagThere, uint32_t now) {
  if (w.Counter >= 20) {
    if (++w.Counter >= 23) w.Counter = 0, w.MinLagHere = w.MinLagThere = 32767;
    return;
  }
  if (lagHere < 0) {
    ++w.SamplesSinceAdjust;
    const int a = Average(w.Late, w.LateCount, -10 * lagHere);
    if (a >= 0) Jump(w, a, -1, now);
    return;
  }
  if (lagThere < 0) {
    ++w.SamplesSinceAdjust;
    const int a = Average(w.Early, w.EarlyCount, -10 * lagThere);
    if (a >= 0) Jump(w, a, 1, now);
    return;
  }
  w.MinLagHere = std::min(w.MinLagHere, lagHere);
  w.MinLagThere = std::min(w.MinLagThere, lagThere);
  if (++w.Counter < 20) return;
  // Smallest lags of 5 and 4 blocks give 5 and a step of 1 ms; 7 and 4 give 15, whose quarter is
  // capped at 2 ms.
  const int a = 5 * (w.MinLagHere - w.MinLagThere);
  int direction = 0;
  if (a >= 4) {
    const int step = std::min(a / 4, 2);
    NetClockStart += (uint32_t)step;
    Log("TCP AV : InitTime += %d", step);
    direction = 1;
  } else if (a <= -4) {
    const int step = std::min(-a / 4, 2);
    NetClockStart -= (uint32_t)step;
    Log("TCP AV : InitTime -= %d", step);
    direction = -1;
  }
  for (int i = 3; i > 0; --i) w.Directions[i] = w.Directions[i - 1];
  w.Directions[0] = direction;
  if (direction && w.Directions[1] == direction && w.Directions[2] == direction && w.Directions[3] == direction)
    AdjustRate(w, direction);
}
