// The pit-lane speed limit of the track in use.
#pragma once

// km/h; 255 when the track has none.
int TrackSpeedLimit();
