// The race session's part of every car step: a remote car's drawn position,
// the driver's head turn, the car's place along the track path (node, wrong
// way, lane across the road) and the speedometer.
#pragma once

class Car;
struct PathFollower;

// The car's follower on the current world's path (a new path starts it
// afresh); null when the world has no path.
PathFollower* FollowerOnPath(Car& car);

// Called at the end of every car step.
void UpdateCarProgress(Car& car, float dt);
