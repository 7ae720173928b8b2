#include "world/layout_route.h"

LayoutRouteRecord LayoutRoute{};
LayoutCircle LayoutCircles[MaxLayoutCircles]{};
int LayoutCircleCount = 0;
