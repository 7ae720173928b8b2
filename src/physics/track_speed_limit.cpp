#include "physics/track_speed_limit.h"

// Until tracks carry pit-lane zones no track has a limit (the flat test world
// has no pit lane).
int TrackSpeedLimit() { return 255; }
