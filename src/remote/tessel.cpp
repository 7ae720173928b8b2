#include "remote/tessel.h"

char TesselPort[8] = "0";

namespace Tessel {
int Initialise() { return 0; }
}  // namespace Tessel
