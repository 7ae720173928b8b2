// The player's current car choice as the garage and the car selection keep
// it: the car's display name and the chosen setup and colour files. A state
// word is -1 while a named file of that kind is chosen (else the built-in
// entry of that index).
#pragma once

namespace GarageChoice {
enum { NameSize = 32 };
extern char CarName[NameSize];
extern char SetupName[NameSize];
extern int SetupState;
extern char ColourName[NameSize];
extern int ColourState;
}  // namespace GarageChoice
