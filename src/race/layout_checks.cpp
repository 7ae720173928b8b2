/*
 * Judges a car against the layout once a step, in fixed-point 16.16 arithmetic. One half tests the
 * circles and hands out penalties, locally or by game packet; the other finds the route gate the
 * car is due at and reports its crossing to CrossSplit. Both keep their memory in the car itself
 * (LastCircle, NextRouteChecker, GateBehind), so the result of a step depends on the steps before
 * it.
 */
#include "race/layout_checks.h"

#include <cstdint>
#include <cstdlib>

#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/race.h"
#include "race/game_session.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "world/layout_route.h"

namespace {

// 16.16 product.
int64_t Mul(int64_t a, int64_t b) { return (a * b) >> 16; }

// Reasons: 2 a wrong route, 3 a restricted area.
void Penalise(Car& car, int reason) {
  RacePlayer* slot = car.FindRaceSlot();
  if (!car.RemoteCar) PlayInterfaceSound(3);
  // Offline the 60 seconds go straight onto the car. Online nothing is added here: the penalty
  // travels as a packet, which is held back while a replay of an online session plays.
  if (OnlineMode == ONLINE_NONE) {
    car.AddPenaltySeconds(60);
  } else if (slot && !(IsReplayPlayback() && OnlineSession)) {
    const uint8_t packet[4] = {50, slot->Info.PlayerId, 60, 0};
    QueueGamePacket(packet, sizeof packet);
  }
  if (slot && OnlineMode == ONLINE_HOST) {
    const uint8_t packet[4] = {17, 9, slot->Info.PlayerId, (uint8_t)reason};
    QueueGamePacket(packet, sizeof packet);
  }
}

int Touches(const LayoutCircle& circle, const FixedVec& p) {
  const int64_t r = (int64_t)LayoutCircleRadius(circle.Record) << 16;
  const int64_t dx = (int64_t)p.x - circle.Transform.Translation.x, dy = (int64_t)p.y - circle.Transform.Translation.y;
  // The box test must come first: coordinate differences can approach 2^32, and their square would
  // overflow 64 bits. With radius 2, a car 1.5 off in both x and y passes the box, but 2.25 + 2.25
  // exceeds 4, so it does not touch.
  if (std::llabs(dx) >= r || std::llabs(dy) >= r) return 0;
  return Mul(dx, dx) + Mul(dy, dy) < Mul(r, r);
}

}  // namespace

void CheckLayoutCircles(Car& car) {
  const Race* race = CurrentRace;
  if (!race || !race->SessionState || LayoutCircleCount <= 0) return;
  if (car.RemoteCar && OnlineMode != ONLINE_HOST) return;
  for (int i = 0; i < LayoutCircleCount && i < MaxLayoutCircles; ++i) {
    // The circle touched last stays ignored until another one replaces it in LastCircle, so
    // standing in it costs one penalty, not one a step.
    if (i == car.LastCircle) continue;
    const LayoutCircle& circle = LayoutCircles[i];
    if (!Touches(circle, car.Position)) continue;
    car.LastCircle = (uint8_t)i;
    if (IsRestrictedArea(circle.Record)) {
      if (!car.RemoteCar) AddMessage(Text(T_3g_restarea), &LightRed, -1);
      // For route checkers Heading holds the sequence number. With NextRouteChecker at 2, touching
      // 2 advances it to 3, touching 4 is penalised without advancing, and touching 1 does
      // nothing.
      Penalise(car, 3);
    } else if (circle.Record.Heading == car.NextRouteChecker) {
      ++car.NextRouteChecker;
    } else if (circle.Record.Heading > car.NextRouteChecker) {
      if (!car.RemoteCar) AddMessage(Text(T_3g_rt_wrong), &LightRed, -1);
      Penalise(car, 2);
    }
  }
}

void CheckLayoutGates(Car& car) {
  const int m = LayoutRoute.PointCount;
  if (m <= 0) return;
  const int next = car.TimingState;
  // With three points, timing states 1 and 4 both mean gate 0, the finish; states 2 and 3 mean
  // gates 1 and 2.
  const int gate = next == m + 1 || next == 1 ? 0 : next - 1;
  if (gate < 0 || gate > 3) return;
  if (gate == 0 && LayoutRoute.LessonFinish) {
    // A stop test ends where the car stands after the last checkpoint.
    if (!car.LessonFinished && next == m + 1 && car.Speed < 0.1f) {
      car.LessonFinished = 1;
      car.LessonStopTime = car.StepCount - car.RaceStartStep;
    }
    if (car.LessonFinished) CrossSplit(1, &car, 0);
    return;
  }
  const RoutePoint& p = LayoutRoute.Points[gate];
  const int64_t dx = (int64_t)car.Position.x - p.X, dy = (int64_t)car.Position.y - p.Y;
  const int64_t along = Mul(dx, p.ForwardX) + Mul(dy, p.ForwardY);
  const int64_t across = Mul(dx, p.LateralX) + Mul(dy, p.LateralY);
  // A crossing needs one step at or behind the line and a later one past it. GateBehind is used up
  // even when the car passes too far to the side, so it must go back behind the line to try again.
  if (along <= 0) {
    car.GateBehind = 1;
    return;
  }
  if (!car.GateBehind) return;
  car.GateBehind = 0;
  if (std::llabs(along) < p.HalfWidth && std::llabs(across) < p.HalfWidth) {
    CrossSplit(gate + 1, &car, 0);
    car.GateSpeed = car.Speed;
  }
}
