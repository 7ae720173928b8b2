// The setup and colour scheme of the player's current car choice, read from
// the files "data\settings\<car>_<name>.set" and ".col".
#pragma once
#include <cstdint>

struct CarSetup;

// 0 when the file was read, or when no named setup is chosen (the record is
// then zeroed); 1 when the chosen file could not be read: the choice returns
// to the built-in setup, its name is cleared and the record zeroed.
int LoadPlayerCarSetup(CarSetup* out);
// The same for the 48-byte colour scheme.
int LoadPlayerCarColours(uint8_t* out48);
