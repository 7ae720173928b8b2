/*
 * Gives a temporary replay its kept name, remembers the replay last chosen, and words failures for
 * the player. MoveReplayToName returns null or a reason text, taken from errno through
 * ReplaySystemErrorText when the move itself fails. ShowReplayFailure puts such texts in a dialog
 * or, without a screen, in a message line. The current kind and name are state of this file, which
 * moving a replay does not touch.
 */
#include "race/replay_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame/text_helpers.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"

const char* const ReplayLaterVersion = "Replay was made with a later version";
const char* const ReplayObsolete = "Obsolete replay";
const char* const ReplayNameTooLong = "Name is too long";
const char* const ReplayUnknownError = "Unknown error";
const char* const ReplayFileDamaged = "File failed header check :";

static int CurrentKind = ReplayKindSPR;
static char CurrentName[ReplayNameSize];

void SetCurrentReplay(int kind, const char* name) {
  // Any kind other than multiplayer counts as single-player.
  CurrentKind = kind == ReplayKindMPR ? ReplayKindMPR : ReplayKindSPR;
  CopyStringPadded(CurrentName, name ? name : "", sizeof CurrentName);
}
int CurrentReplayKind() { return CurrentKind; }
const char* CurrentReplayName() { return CurrentName; }

const char* ReplaySystemErrorText(int error) {
  switch (error) {
    case ENOENT: return "Not found";
    case EACCES:
    case EPERM:
    case EROFS: return "Access denied";
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ: return "Invalid characters";
    default: return ReplayUnknownError;
  }
}

const char* MoveReplayToName(const char* pathFormat, const char* tempName, const char* name, int replace,
                             char* savedName) {
  if (savedName) savedName[0] = 0;
  if (!name || strlen(name) >= ReplayNameSize) return ReplayNameTooLong;
  char base[ReplayNameSize];
  CopyStringPadded(base, name, sizeof base);
  StripFileNameChars(base);
  // A name made up only of forbidden characters is empty by now.
  if (!base[0]) return "Invalid characters";
  char from[96];
  snprintf(from, sizeof from, pathFormat, tempName);
  if (!FileExists(from)) return "Not found";
  // If "lap" is taken, "lap_2" is tried, and so on up to "lap_999".
  for (int n = 1; n < 1000; ++n) {
    char candidate[80];
    if (n == 1) snprintf(candidate, sizeof candidate, "%s", base);
    else snprintf(candidate, sizeof candidate, "%s_%d", base, n);
    // The suffix can push a name over the limit: 62 characters plus "_2" make 64, leaving no room
    // for the terminator.
    if (strlen(candidate) >= ReplayNameSize) return ReplayNameTooLong;
    char to[96];
    snprintf(to, sizeof to, pathFormat, candidate);
    int moved;
    // Cleared so that an error left by an earlier call is not reported for this move.
    errno = 0;
    if (replace && FileExists(to)) {
      // Taken over in one rename: a failure leaves both files as they were.
      moved = MoveFileReplace(from, to) ? 1 : -1;
    } else {
      moved = MoveFileNoReplace(from, to);
      if (moved == 0) continue;  // the name is taken: the next number
    }
    if (moved < 0) return ReplaySystemErrorText(errno);
    if (savedName) CopyStringPadded(savedName, candidate, ReplayNameSize);
    return nullptr;
  }
  return ReplayUnknownError;
}

void ShowReplayFailure(Screen* screen, const char* first, const char* second) {
  if (screen) {
    if (second) ShowMessagePair(screen, first, second);
    else ShowMessage(screen, first);
    return;
  }
  if (second) AddMessagePair(first, second, &LightRed);
  else AddMessage(first, &LightRed, -1);
}
