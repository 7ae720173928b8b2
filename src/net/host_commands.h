// State of the host's commands.
#pragma once

// No restart within this many seconds of the race start or the first finish.
extern int RestartMinSeconds, RestartEndSeconds;
// The host's enabled-track list file; empty means every track is enabled.
extern char TrackListFileName[32];
