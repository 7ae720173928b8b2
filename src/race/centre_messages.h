// Centre messages of the race interface that follow the race's own state:
// the pending vote action's countdown, the yellow flag raised by hazards
// ahead, the pit-stop lines.
#pragma once

class Car;
struct GameSession;

// "%s %s : %d" for the pending action while its countdown runs; 1 when drawn.
int ShowActionCountdown();
// Another car flagged as a hazard 1 to 30 path nodes ahead of the viewed
// car (moving above its slow speed) holds the yellow flag for 100 steps.
void WatchYellowFlag(GameSession* session, const Car* viewed);
// The pit-stop line (and its work on the lower line); 1 when drawn.
int ShowPitStop(const Car* car, unsigned colour);
