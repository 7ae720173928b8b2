// Putting a car back on the track path.
#pragma once

class Car;
struct PathNode;

// Puts the car at the node at rest, facing along the path, at its recorded
// lateral offset (Car::PathLateral) kept inside the node's limits.
void ResetCarToPath(Car& car, const PathNode& node);
