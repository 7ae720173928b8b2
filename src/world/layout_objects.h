// The objects of a layout: the 8-byte record that files, packets and lists
// share, and adding them to the loaded world (plain and route objects at the
// end of its object list, circles in their own list) or taking them out.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "world/layout_route.h"

class PlacedObject;
class WorldObject;

enum { MaxLayoutObjects = 512 };

// Kinds of the layout's objects.
enum { LayoutKindObject = 0, LayoutKindStart = 1, LayoutKindFinish = 2, LayoutKindCircle = 6 };

// The record of a placed object (a plain one or a route object).
void PackLayoutObject(LayoutObject* out, const PlacedObject& object);
// The record's position (its height the ground found near the stored one),
// height in metres, heading and ground tilts in radians. 0 when no ground
// lies within the search.
int UnpackLayoutObject(const LayoutObject& record, FixedVec* position, float* height, float* heading,
                       float* tiltX, float* tiltY);
// Where an editor marker stands: 1/8 m above the found ground.
int GetLayoutMarkerPosition(const LayoutObject& record, FixedVec* position, float* heading);

// 1 when the record was added. movableAdded and startAdded (may be null) are
// set when a movable object or a start position came in.
int AddLayoutObject(const LayoutObject& record, int checkIntersections, int updateRoute, int* movableAdded,
                    int* startAdded);
// Removes every added object whose packed record equals the record, or the
// circle with those bytes. 1 when something went.
int RemoveLayoutObject(const LayoutObject& record);
// Every added object and circle gone.
void ClearLayoutObjects();

// 1 start position, 2 finish line, 3..5 checkpoints 1..3, 0 anything else.
int GetLayoutObjectKind(const WorldObject* object);
int FindLayoutObjectOfKind(int kind);
int LayoutHasStartPosition();
int CountRouteCheckers();
// The added object at position i of the layout (0 first), null past the end.
PlacedObject* GetAddedObject(int i);
// Objects of the layout: added objects and circles.
int CountLayoutRecords();

// The editor's category of a duplicator by its name: 0 "chalk...",
// 1 "cone...", 2 "tyre...", 3 any other; -1 when layouts may not place it.
int LayoutCategoryOf(const struct Duplicator& d);
// The duplicator's name ("" when it has none).
const char* DuplicatorName(const struct Duplicator& d);
