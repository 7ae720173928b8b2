/*
 * Defines the shared car choice, with empty names and zero states at the start.
 */
#include "screens/garage_choice.h"

namespace GarageChoice {
char CarName[NameSize] = {};
char SetupName[NameSize] = {};
int SetupState = 0;
char ColourName[NameSize] = {};
int ColourState = 0;
}  // namespace GarageChoice
