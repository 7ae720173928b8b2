/*
 * Holds the route and the circle table, and derives the route from the layout's placed objects.
 * CheckLayoutRoute starts from a cleared route, gathers the start and gates, then checks that they
 * are complete. Only a complete route reaches the world's LayoutCheckpointCount; a failed check
 * leaves that at -1 and PointCount at 0.
 */
#include "world/layout_route.h"

#include <cmath>

#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/layout_objects.h"
#include "world/placed_object.h"
#include "world/world.h"

LayoutRouteRecord LayoutRoute{};
LayoutCircle LayoutCircles[MaxLayoutCircles]{};
int LayoutCircleCount = 0;

void ClearLayoutRoute() {
  // The lesson's two settings do not come from placed objects, so they outlive each rebuild.
  const uint8_t lessonFinish = LayoutRoute.LessonFinish, lessonMode = LayoutRoute.LessonMode;
  LayoutRoute = LayoutRouteRecord{};
  LayoutRoute.LessonFinish = lessonFinish;
  LayoutRoute.LessonMode = lessonMode;
  if (CurrentWorld) CurrentWorld->LayoutCheckpointCount = -1;
}

static void NoFinish(int report) {
  if (report) AddMessagePair("No finish line", "- laps will not be timed", &LightRed);
}

void CheckLayoutRoute(int report) {
  ClearLayoutRoute();
  World* w = CurrentWorld;
  LayoutRouteRecord& r = LayoutRoute;
  for (int i = 0; w && i < w->AddedObjectCount; ++i) {
    const PlacedObject* p = GetAddedObject(i);
    const int kind = GetLayoutObjectKind(p);
    if (kind == LayoutKindStart) {
      r.StartPresent = 1;
      r.StartX = p->X, r.StartY = p->Y;
      r.StartZ = (int32_t)std::lround((double)p->Height * 65536.0);
      r.StartHeading = p->HeadingRadians;
    } else if (kind >= 2 && kind <= 5) {
      RoutePoint& g = r.Points[kind - 2];
      const double h = p->HeadingRadians;
      g.X = p->X, g.Y = p->Y;
      g.Z = (int32_t)std::lround((double)p->Height * 65536.0);
      g.ForwardX = (int32_t)std::lround(-std::sin(h) * 65536.0);
      g.ForwardY = (int32_t)std::lround(std::cos(h) * 65536.0);
      g.LateralX = g.ForwardY;
      g.LateralY = -g.ForwardX;
      g.HalfWidth = p->HalfWidth << 16;
      // Keeps the highest gate, not a tally: a finish and checkpoint 3 alone give 4, and the gap
      // check below then reports 1 and 2.
      if (kind - 1 > r.PointCount) r.PointCount = kind - 1;
    }
  }
  if (r.PointCount == 0) {
    // Silent where the world has checkpoints of its own.
    if (w && w->CheckpointCount <= 0) NoFinish(report);
    return;
  }
  if (!r.Points[0].HalfWidth && !r.LessonFinish) {
    NoFinish(report);
    r.PointCount = 0;
    return;
  }
  if (r.PointCount == 1) {
    if (report) AddMessage("Finish line but no checkpoints", &LightRed, -1);
    r.PointCount = 0;
    return;
  }
  int missing = 0;
  // Unfilled gates still have half width 0. The loop goes on after a miss so that each missing
  // checkpoint is named.
  for (int c = 1; c < r.PointCount; ++c)
    if (!r.Points[c].HalfWidth) {
      if (report) AddMessageInt("Checkpoint %d not found", c, &LightRed);
      missing = 1;
    }
  if (missing) {
    r.PointCount = 0;
    return;
  }
  if (w) w->LayoutCheckpointCount = r.PointCount;
  if (r.LessonFinish || !report) return;
  if (r.PointCount == 2)
    AddMessage("Autocross : 1 checkpoint", &LightGrey, -1);
  else
    AddMessageInt("Autocross : %d checkpoints", r.PointCount - 1, &LightGrey);
}
