// The requests the setup screen's buttons and arrows queue, with their
// checks and refusal lines; the race changes when the packets are handled.
#pragma once

// 1 when the host allows the car (its full name).
int CarAllowed(const char* carName);
// The index of the computer-driver name in the name list, 0 when not found.
int AINameIndex(const char* name);
// "join race": the join request, or the garage first without a car.
void RequestJoinRace();
// "swap position": the first local human and the selected player change places.
void RequestSwapPosition();
// "add AI driver": the next free computer-driver name joins.
void RequestAddAI();
// "-" on a start-grid row: that player is removed.
void RequestRemovePlayer(int slotIndex);
// GO / ready (1) and cancel (0).
void RequestReady(int ready);
void RequestGarage();
// Arrows: direction +1 or -1, step 1 or 10 (the right mouse button).
void RequestQualifying(int direction, int step);
void RequestRaceLength(int direction, int step);
void RequestWind(int direction);

struct SetupScreen;
// The screen's elements of this frame.
void DrawSetupScreen(SetupScreen* s);
