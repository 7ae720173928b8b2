// The 2-D track map: the path's nodes as a ribbon turned to the view, with
// a marker for every car of the race.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

class Car;
struct TrackPath;

// The map of a closed driving path in the square of half-size `size`
// (horizontally scaled by the display's aspect) below and right of the
// corner (x, y), turned so that the view's forward direction points up.
// Every step-th node; with step 1 the finish and split nodes have their own
// colours. Markers for every car of the race in race order (cars from
// position orderLimit on that have not finished in their own colours), the
// viewed car last.
void DrawPathMap(const TrackPath* path, const Vec3& viewForward, float x, float y, float size, uint32_t colour,
                 int step, const Car* viewedCar, int orderLimit);
// One car's marker, a small square at its map position turned by its
// heading against the view's (forward x, y normalised); scale x and y in
// screen units a metre.
void DrawMapMarker(const TrackPath* path, const Car* car, float forwardX, float forwardY, float scaleX, float scaleY,
                   float centreX, float centreY, uint32_t colour);
// The colour of map node `node`: the finish node and the split nodes of the
// timing path have their own, every other node the given colour.
uint32_t MapNodeColour(uint32_t colour, const TrackPath* timing, int node);
