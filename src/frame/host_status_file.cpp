/*
 * Writes the session state in HostStatus as text lines, in one of three forms: guest, offline host
 * or online host. StatusFileName picks the file for both writing and removal, so IsHost and
 * PortText must still hold the values used in writing when the file is removed. Neither happens
 * during a multiplayer replay.
 */
#include "frame/host_status_file.h"

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/replace_file.h"
#include "platform/files.h"
#include "platform/paths.h"

HostStatusInfo HostStatus;

namespace {

// Bytes below 32 are dropped from names, so a name cannot forge lines.
void WriteLine(FILE* f, const char* name, const char* value, int size) {
  fprintf(f, "%s=", name);
  // Stops at size too, so an array filled to its last byte needs no terminator.
  for (int i = 0; i < size && value[i]; ++i)
    if ((unsigned char)value[i] >= 32) fputc(value[i], f);
  fputc('\n', f);
}

// The laps of a race length code: 1..100 as is, 101..190 in tens.
int LapsOfLength(int length) { return length <= 100 ? length : 10 * length - 900; }

// False when the port text would not make a plain file name; the caller then touches no file.
bool StatusFileName(char* name, int size) {
  if (!HostStatus.IsHost) {
    snprintf(name, (size_t)size, "guest.txt");
    return true;
  }
  // One byte longer than PortText and zeroed, so the copy ends in a null even when all eight bytes
  // are used.
  char port[sizeof HostStatus.PortText + 1] = {};
  memcpy(port, HostStatus.PortText, sizeof HostStatus.PortText);
  snprintf(name, (size_t)size, "host%s.txt", port);
  return IsPlainFileName(name) == 1;
}

}  // namespace

void WriteHostStatusFile() {
  const HostStatusInfo& s = HostStatus;
  if (s.PlayingMultiplayerReplay) return;
  char name[32];
  if (!StatusFileName(name, sizeof name)) return;
  ReplacingFile out;
  BeginReplacingFile(&out, name, "w");
  if (!out.File) return;
  FILE* f = out.File;
  fprintf(f, "kvo=0.5V2\n");
  const char* status = s.RaceRunning ? "ingame" : "online";
  if (!s.IsHost) {
    fprintf(f, "status=%s\n", status);
    WriteLine(f, "joined", s.HostName, sizeof s.HostName);
  } else if (!s.Online) {
    fprintf(f, "status=offline\n");
  } else {
    static const char* const MasterWords[] = {"no", "yes", "hidden"};
    // A value outside 0 to 2 is written as "no", which keeps the index inside MasterWords.
    int master = Config::ConnToMaster >= 0 && Config::ConnToMaster <= 2 ? Config::ConnToMaster : 0;
    // Limited to the 24 rows of ConnectionNames, which the loop below reads.
    int count = s.ConnectionCount < 0 ? 0 : s.ConnectionCount > 24 ? 24 : s.ConnectionCount;
    fprintf(f, "status=%s\n", status);
    // The host counts as a connection: five connections give guests=4.
    fprintf(f, "guests=%d\nmaxguests=%d\n", count - 1, Config::MaxConns - 1);
    WriteLine(f, "host", s.HostName, sizeof s.HostName);
    fprintf(f, "usemaster=%s\n", MasterWords[master]);
    WriteLine(f, "trackcfg", s.TrackConfigText, sizeof s.TrackConfigText);
    char cars[20] = {};
    // The lowest bit comes first: 5 gives "101" and sixteen zeros.
    for (int i = 0; i < 19; ++i) cars[i] = Config::MPRules >> i & 1 ? '1' : '0';
    fprintf(f, "cars=%s\n", cars);
    fprintf(f, "qual=%d\n", s.QualMinutes);
    // Code 191 is one hour; as laps, 100 stays 100, 101 means 110 and 190 means 1000.
    if (s.RaceLength > 190)
      fprintf(f, "hours=%d\n", s.RaceLength - 190);
    else
      fprintf(f, "laps=%d\n", LapsOfLength(s.RaceLength));
    for (int i = 0; i < count; ++i)
      WriteLine(f, "conn", s.ConnectionNames[i], sizeof s.ConnectionNames[i]);
  }
  FinishReplacingFile(&out);
}

void RemoveHostStatusFile() {
  if (HostStatus.PlayingMultiplayerReplay) return;
  char name[32];
  if (StatusFileName(name, sizeof name)) DeleteFileA(name);
}
