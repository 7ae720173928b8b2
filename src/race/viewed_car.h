// Choosing the viewed car (the session keeps it as ViewedCar).
#pragma once

class Car;
struct GameSession;

// Views the car of the race slot (nothing while the free view is open).
void ViewPlayer(int index);
void ViewCar(Car* car);
// The slot whose car is viewed, -1 when none.
int FindSlotOfViewedCar(const GameSession* session);
