// The end of a car's step: online packets of impacts and of the car's
// condition, and the return of a car thrown out of bounds.
#pragma once

class Car;
struct CarImpact;

// Game packet 57 of a stored impact, online for a car with a race slot.
void QueueImpactPacket(const Car& car, const CarImpact& impact);
// The 52-byte condition record, online for a local car with a race slot:
// when a wheel's damage bytes changed, and at the slot's turn of every
// 1024 steps (256 during a pit stop).
void QueuePeriodicCondition(Car& car);
// Back on the path at the node after the follower's, else removed.
void ReturnOutOfBoundsCar(Car& car);
