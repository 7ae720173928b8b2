// What a loaded layout gives the race: its circles (restricted areas and
// numbered route checkers) and its autocross route, the gates that time a
// car instead of the path's timing nodes. The layout loader fills them; the
// car progress reads them.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

// One layout object as files and packets carry it (8 bytes).
struct LayoutObject {
  int16_t X, Y;     // world x and y >> 12
  int8_t Z;         // height >> 14
  uint8_t Flags;    // circles: bit 7 a restricted area, bits 2..5 the radius in metres
  uint8_t Index;    // 255 for a circle
  uint8_t Heading;  // a route checker's route index
};
static_assert(sizeof(LayoutObject) == 8, "record layout");

// A gate of the route: centre, forward and lateral directions and half
// width, all 16.16; a half width of 0: no gate.
struct RoutePoint {
  int32_t X, Y, Z;
  int32_t ForwardX, ForwardY;
  int32_t LateralX, LateralY;
  int32_t HalfWidth;
};

struct LayoutRouteRecord {
  int32_t PointCount;      // 0 no timed route, else 1 + the highest checkpoint
  RoutePoint Points[4];    // the finish, checkpoints 1..3
  int32_t StartPresent;
  int32_t StartX, StartY, StartZ;
  float StartHeading;
  uint8_t LessonFinish;    // a lesson supplies its own finish
  uint8_t LessonMode;
};

struct LayoutCircle {
  LayoutObject Record;
  FixedTransform Transform;  // the decoded position (and a restricted area's turn)
};

enum { MaxLayoutCircles = 96 };
extern LayoutRouteRecord LayoutRoute;
extern LayoutCircle LayoutCircles[MaxLayoutCircles];
extern int LayoutCircleCount;

inline int IsRestrictedArea(const LayoutObject& o) { return (o.Flags & 0x80) != 0; }
inline int LayoutCircleRadius(const LayoutObject& o) { return (o.Flags >> 2) & 15; }  // metres

// Rebuilds the route from the layout's start position and gates; report:
// say what is missing, or the route found.
void CheckLayoutRoute(int report);
// No start position, no gates, no timed route.
void ClearLayoutRoute();
