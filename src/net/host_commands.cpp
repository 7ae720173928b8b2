/*
 * Holds the host's restart limits and the track list file name.
 */
#include "net/host_commands.h"

int RestartMinSeconds = 60, RestartEndSeconds = 30;
char TrackListFileName[32];
