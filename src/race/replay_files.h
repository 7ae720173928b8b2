// What single-player and multiplayer replays share: the summary the replay
// lists show, the replay being played, the step from the temporary file to a
// kept name, and the texts of a file refused.
#pragma once
#include <cstdint>

struct Screen;

// The header summary of a replay file (56 bytes, for the lists).
struct ReplayInfo {
  char Track[32];
  char Version[16];
  uint8_t Weather;
  uint8_t Configuration;
  uint8_t Reversed;
  uint8_t ResultCount;  // multiplayer replays; not used by single-player ones
  uint8_t RaceLength;
  uint8_t Wind;
  uint8_t PlayerCount;
  uint8_t HotLapOption;
};
static_assert(sizeof(ReplayInfo) == 56, "record layout");

enum { ReplayKindSPR = 0, ReplayKindMPR = 1, ReplayNameSize = 64 };

// The replay being played (or last chosen): the list selects it again.
void SetCurrentReplay(int kind, const char* name);
int CurrentReplayKind();
const char* CurrentReplayName();

// Texts of a replay refused or not kept.
extern const char* const ReplayLaterVersion;   // "Replay was made with a later version"
extern const char* const ReplayObsolete;       // "Obsolete replay"
extern const char* const ReplayNameTooLong;    // "Name is too long"
extern const char* const ReplayUnknownError;   // "Unknown error"
extern const char* const ReplayFileDamaged;    // the file-format open error

// Moves the temporary file to "<folder>\<name>.<ext>" (pathFormat holds one
// %s): the name with the characters files may not hold removed, then with
// "_2", "_3" ... until no file has that name; with replace the first name is
// taken over in one rename. The name used goes to savedName (64 bytes).
// Null on success, else the reason ("Name is too long", "Not found",
// "Access denied", "Invalid characters", "Unknown error").
const char* MoveReplayToName(const char* pathFormat, const char* tempName, const char* name, int replace,
                             char* savedName);
// The reason text of the last failed file operation (errno).
const char* ReplaySystemErrorText(int error);
// A failure shown over the screen as a dialog, or as a light red message line.
void ShowReplayFailure(Screen* screen, const char* first, const char* second);
