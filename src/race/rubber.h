// Rubber laid on the road: each path node's three cross points move toward
// the band the cars use and darken where their tyres work hardest.
#pragma once

class Car;
struct PathNode;

// The car at its current node: the node's band moves toward the car's, by
// the tyres' slip on each side ("Rubber Lay "). Nothing on an open path
// after this once, and nothing without a node.
void UpdateRubber(Car* car, PathNode* node);
// Set when a car laid rubber since the last ClearRubberLaid (the session's
// end keeps the learnt band in the path-information file then).
int RubberWasLaid();
void ClearRubberLaid();
struct TrackPath;
// The rubber band over count steps of nodes from node start (wrapping round
// after the last node) as translucent triangles on the road.
void DrawPathSegment(const TrackPath* path, int start, int count);
