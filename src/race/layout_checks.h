// The layout's part of the car progress: its circles (restricted areas and
// route checkers, with their penalties) and the gates of an autocross route.
#pragma once

class Car;

// Step 3 of the car progress: the circle the car touches, once per touch.
void CheckLayoutCircles(Car& car);
// Step 8: the next gate of the route crossed forwards (nothing without a route).
void CheckLayoutGates(Car& car);
