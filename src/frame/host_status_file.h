// The host status file "host<port>.txt" (or "guest.txt" on a guest): lines of
// a name, an equals sign and a value, rewritten on host events for outside
// tools.
#pragma once

// What the online code tells the status file; it keeps this current.
struct HostStatusInfo {
  int IsHost;                    // 1 host, 0 guest
  int Online;                    // the host is online
  int RaceRunning;               // "ingame" while a race runs
  int PlayingMultiplayerReplay;  // nothing is written while one plays
  char HostName[32];             // the host's name (a guest: the host joined)
  char PortText[8];              // the host's port, names the file
  char TrackConfigText[16];      // the track and configuration text
  int QualMinutes;
  int RaceLength;                // race length code: 1..190 laps, above 190 hours
  int ConnectionCount;
  char ConnectionNames[24][32];  // each connection's player name
};
extern HostStatusInfo HostStatus;

void WriteHostStatusFile();
void RemoveHostStatusFile();
