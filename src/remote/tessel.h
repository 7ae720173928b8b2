// The remote-control link.
#pragma once

// The configured port of the link, as text ("0" keeps it closed).
extern char TesselPort[8];

namespace Tessel {
// Opens the link's socket on the configured port; 0 on failure.
int Initialise();
}  // namespace Tessel
