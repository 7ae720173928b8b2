#include "race/votes.h"

#include <cstdio>

#include "frame/globals.h"
#include "net/connection.h"
#include "net/online_session.h"
#include "race/game_session.h"
#include "race/race.h"
#include "sound/sound_stream.h"
#include "ui/message_lines.h"

int PendingAction = ActionNone;
int ActionCountdown = 0;

int NoPendingVoteAction() { return !(PendingAction != ActionNone && ActionCountdown < 200); }

void CancelVotes() {
  PendingAction = ActionNone;
  ActionCountdown = 0;
  for (Connection& c : Connections) c.Vote = c.VoteTime = 0;
}

static void RunAction(GameSession* session, int action) {
  FinishReplayRecording(session);
  GamePaused = 0;
  Race* race = CurrentRace;
  if (action == ActionEnd) {
    session->Physics.AddRaceCars();
    ClearConnMarks();
    if (race) race->SessionState = 0;
    GameState = 1;
    session->Running = 0;
    PendingAction = ActionNone;
    return;
  }
  if (race) {
    race->SessionState = action == ActionQualify ? 2 : 1;
    race->LoadedFromFile = 1;
  }
  StartRace(session, 0, 0, 0);
}

void ProcessVotes(GameSession* session) {
  if (GameState == 1 || !session) return;
  const Race* race = CurrentRace;
  if ((!race || race->SlotCount == 0) && !CheckBusyForAction(nullptr) && ConnectionCount < 2 &&
      PendingAction == ActionNone) {
    PendingAction = ActionEnd;
    ActionCountdown = 0;
  }
  if (PendingAction != ActionNone) {
    if (--ActionCountdown <= 0) RunAction(session, PendingAction);
  }
  StreamFadeCountdown = PendingAction != ActionNone && ActionCountdown > 0 ? ActionCountdown : 0;
}

void ApplyVote(int connection, int action, const char* format) {
  if (PacketSendingSuspended) return;
  const int online = OnlineMode != ONLINE_NONE;
  const int delay = online ? (ConnectionCount < 2 ? 100 : 300) : (action == ActionEnd ? 0 : 100);
  if (connection != 0) {
    if (connection < 0 || connection >= ConnectionCount) return;
    char name[25];
    snprintf(name, sizeof name, "%.24s", Connections[connection].Name);
    char text[96];
    snprintf(text, sizeof text, format, name);
    AddInfoMessage(text);
    Connections[connection].Vote = action;
    Connections[connection].VoteTime = 2000;
    return;
  }
  PendingAction = action;
  ActionCountdown = delay;
}

void HandleRaceRequest(const uint8_t* packet, int, int connection) {
  switch (packet[1]) {
    case 0: ApplyVote(connection, ActionEnd, "%s^8 voted to END RACE"); break;
    case 1: ApplyVote(connection, ActionRestart, "%s^8 voted to RESTART"); break;
    case 2: ApplyVote(connection, ActionQualify, "%s^8 voted to QUALIFY"); break;
    case 4: GamePaused = !GamePaused; break;
    case 5: if (IsReplayPlayback()) HalveReplaySpeed(); break;
    case 6: if (IsReplayPlayback()) DoubleReplaySpeed(); break;
    default: break;  // the online requests come with the votes of the connections
  }
}
