// The session's side of single-player replays: recording stopped, kept
// under a name, and the race played again from its replay.
#include <cstdio>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/screen.h"
#include "net/online_session.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/session_commands.h"
#include "race/single_replay.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"

namespace {

enum { MinimumSaveSteps = 500, AutoSaveSteps = 3000 };

const char* const NotRecorded = "Replay was not being recorded";

// The replay RestartAsReplay plays: the temporary file or the name it was kept under.
const char* ReplayToRestart(const GameSession* session) {
  return session->TempReplayName[0] ? session->TempReplayName : CurrentReplayName();
}

void OnSPRSaveName(Screen*, const char* text, intptr_t) {
  GameSession* session = TheSession;
  if (!session || !RecordingSPR) return;
  CloseSPR();
  if (SaveSPRAs(text, 0)) {
    // With the temporary name empty, ReplayToRestart falls back to the current replay name, which
    // SaveSPRAs has just set.
    session->TempReplayName[0] = 0;
    RestartAsReplay();
  }
}

}  // namespace

void StopReplayRecording() {
  GameSession* session = TheSession;
  if (RecordingSPR) CloseSPR();
  if (!session || session->ReplayPlayback || Config::SPRAutoSave) return;
  // A notice still showing keeps the first line; this one then takes the second and leaves the
  // time as it is.
  char* into = session->NoticeTime > 0 && session->Notice1[0] ? session->Notice2 : session->Notice1;
  snprintf(into, sizeof session->Notice1, "%s", "Replay not recorded");
  if (into == session->Notice1) session->NoticeTime = 8000;
}

void FinishReplayRecording(GameSession* session) {
  if (OnlineMode != ONLINE_NONE) return;  // multiplayer replays are not recorded yet
  // Read before CloseSPR, which clears it; otherwise the automatic save could never happen.
  const int wasRecording = RecordingSPR;
  CloseSPR();
  if (!wasRecording || !SPRFinished() || !session || Config::SPRAutoSave != 2) return;
  const Race* race = CurrentRace;
  // Both counters must reach 3000, so a short race leaves only the temporary file.
  if (!race || race->StepCounter < AutoSaveSteps || session->StepCount < AutoSaveSteps) return;
  if (session->ReplayPlayback || (session->Parent && session->Parent->Child)) return;
  SaveSPRAuto();
}

void TurnIntoInstantReplay(GameSession* session) {
  CloseSPR();
  // True as well when an earlier CloseSPR completed the file and it has not been renamed since.
  if (!SPRFinished()) return;
  snprintf(session->TempReplayName, sizeof session->TempReplayName, "%s", TempSPRName);
  RestartAsReplay();
}

void SaveReplayNow() {
  GameSession* session = TheSession;
  if (!session) return;
  if (session->ReplayPlayback) {
    AddInfoMessage("Replay restarted");
    session->ReplayRestarting = 1;
    RestartAsReplay();
    session->ReplayRestarting = 0;
    return;
  }
  // Exactly 500 steps is still too short; 501 is the least that can be saved.
  if (!RecordingSPR || session->StepCount <= MinimumSaveSteps) {
    AddInfoMessage(NotRecorded);
    return;
  }
  CloseSPR();
  // A failed save does not restart the race, though its recording is already closed.
  if (SaveSPRAuto()) RestartAsReplay();
}

void AskReplaySaveName(GameSession* session) {
  if (!session) return;
  if (!RecordingSPR || session->StepCount <= MinimumSaveSteps) {
    AddInfoMessage(NotRecorded);
    return;
  }
  AskText(session->Parent, OnSPRSaveName, "Name of SPR replay to SAVE", 28, 1, nullptr, 0, TEXT_FILE_NAME, nullptr);
  session->PromptOverGame = 1;
}

void RestartAsReplay() {
  GameSession* session = TheSession;
  if (!session) return;
  char name[ReplayNameSize];
  // Copied before StartRace, because the pointer leads to the session's own text or the current
  // replay name, which the start may change.
  snprintf(name, sizeof name, "%s", ReplayToRestart(session));
  StartRace(session, 1, 0, 0);
  // Failures go to message lines: the race's parent keeps no dialog.
  Screen* parent = session->Parent;
  // The child is unhooked while the replay opens and put back afterwards, whether or not that
  // worked.
  Screen* child = parent ? parent->Child : nullptr;
  if (parent) parent->Child = nullptr;
  // The header is read only once the open has returned 0; a failure of either halts the replay.
  if (OpenSPRForPlayback(nullptr, name, 0) == 0 && ReadSPRHeader(nullptr) == 0) GameState = 3;
  else session->ReplayHalted = 1;
  if (parent) parent->Child = child;
}
