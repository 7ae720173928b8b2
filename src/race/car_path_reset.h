// Putting a car back on the track path.
#pragma once

class Car;
struct PathNode;

// Puts the car back on the road at the node: a car reaching past a road
// edge at its side offset (Car::PathLateral) moves across to within the
// outer limits, then it is placed at rest facing along the path, turned
// toward the road's centre by how far across it stands, and its engine runs.
void ResetCarToPath(Car& car, const PathNode& node);
// The heading of a car s metres to the right of the node after a reset.
float ResetHeading(const PathNode& node, float s);
