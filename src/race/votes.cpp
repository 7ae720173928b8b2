/*
 * Gathers votes to end, restart or qualify, turns enough of them into one pending action, counts
 * that down and carries it out. Requests enter through HandleRaceRequest, and ApplyVote either
 * stores a guest's vote in its connection or, for connection 0, sets the pending action directly.
 * ProcessVotes then either counts down the pending action or, online, tallies the stored votes, so
 * no tally happens while an action is pending. PendingAction and ActionCountdown are the state
 * shared by all of this, together with Vote and VoteTime of each connection.
 */
#include "race/votes.h"

#include <cstdio>
#include <cstring>

#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/host_commands.h"
#include "net/ip_clients.h"
#include "net/lag_watch.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "remote/tessel.h"
#include "sound/sound_stream.h"
#include "ui/language.h"
#include "ui/message_lines.h"

int PendingAction = ActionNone;
int ActionCountdown = 0;

// An action counts as pending here only once its countdown is below 200. One that starts at 300 is
// therefore still reported as none until 199 is reached.
int NoPendingVoteAction() { return !(PendingAction != ActionNone && ActionCountdown < 200); }

void CancelVotes() {
  // What there is to cancel must be noted before the fields are cleared, because the controller is
  // told only when an action or a vote existed.
  int any = PendingAction != ActionNone;
  for (const Connection& c : Connections) any |= c.Vote != 0;
  PendingAction = ActionNone;
  ActionCountdown = 0;
  for (Connection& c : Connections) c.Vote = c.VoteTime = 0;
  if (any) Tessel::SendVoteCancel();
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
    // This branch returns before StartRace, so it clears the pending action itself; otherwise
    // ProcessVotes would run it again.
    PendingAction = ActionNone;
    return;
  }
  if (race) {
    race->SessionState = action == ActionQualify ? 2 : 1;
    race->LoadedFromFile = 1;
  }
  StartRace(session, 0, 0, 0);
}

// The connections that own at least one player of the race.
static int CountPlayerConnections(uint8_t owns[MaxConnections]) {
  std::memset(owns, 0, MaxConnections);
  const Race* race = CurrentRace;
  if (race)
    for (int i = 0; i < race->SlotCount && i < Race::MaxSlots; ++i)
      if (race->Slots[i].Info.Connection < MaxConnections) owns[race->Slots[i].Info.Connection] = 1;
  int n = 0;
  for (int i = 0; i < ConnectionCount; ++i) n += owns[i];
  return n;
}

static void CountOnlineVotes() {
  uint8_t owns[MaxConnections];
  const int n = CountPlayerConnections(owns);
  int counts[4] = {};
  for (int i = 0; i < ConnectionCount; ++i) {
    Connection& c = Connections[i];
    // The range test skips connections without a vote and keeps the index into counts within 1 to
    // 3.
    if (c.Vote < ActionEnd || c.Vote > ActionQualify) continue;
    // A vote set to 2000 expires on the 2000th tally. The time also runs for connections without a
    // player in the race, though their votes are not counted.
    if (--c.VoteTime <= 0) {
      char name[25], text[64];
      snprintf(name, sizeof name, "%.24s", c.Name);
      snprintf(text, sizeof text, "%s^8's vote expired", name);
      AddInfoMessage(text);
      c.Vote = c.VoteTime = 0;
    } else if (owns[i]) {
      ++counts[c.Vote];
    }
  }
  // Qualifying is tested first and ending last, so the higher action wins when several have enough
  // votes. The threshold is half of the connections with players, rounded up: 2 of 4, 3 of 5.
  for (int action = ActionQualify; action >= ActionEnd; --action) {
    if (counts[action] < (n + 1) / 2) continue;
    PendingAction = action;
    ActionCountdown = 300;
    Tessel::SendVoteAction(action);
    return;
  }
}

void ProcessVotes(GameSession* session) {
  if (GameState == 1 || !session) return;
  const Race* race = CurrentRace;
  // With an empty race and fewer than two connections the session ends by itself. The countdown of
  // 0 drops to -1 just below, so the action runs in this same call.
  if ((!race || race->SlotCount == 0) && !CheckBusyForAction(nullptr) && ConnectionCount < 2 &&
      PendingAction == ActionNone) {
    PendingAction = ActionEnd;
    ActionCountdown = 0;
  }
  if (PendingAction != ActionNone) {
    if (--ActionCountdown <= 0) {
      DelaySyncCheck();
      RunAction(session, PendingAction);
    }
  } else if (OnlineMode != ONLINE_NONE) {
    CountOnlineVotes();
  }
  // Set after the action may have run, so the fade follows the remaining steps and returns to 0
  // once nothing is pending.
  StreamFadeCountdown = PendingAction != ActionNone && ActionCountdown > 0 ? ActionCountdown : 0;
}

void ApplyVote(int connection, int action, const char* format) {
  if (PacketSendingSuspended) return;
  const int online = OnlineMode != ONLINE_NONE;
  // Online the delay is 300 steps, or 100 when there is no second connection. Offline, ending has
  // delay 0 and runs at the next ProcessVotes, while the other actions wait 100.
  const int delay = online ? (ConnectionCount < 2 ? 100 : 300) : (action == ActionEnd ? 0 : 100);
  // A guest's vote is only recorded, replacing its earlier one and restarting its 2000 steps; the
  // tally decides later. The format must take exactly one string, the name.
  if (connection != 0) {
    if (connection < 0 || connection >= ConnectionCount) return;
    char name[25];
    snprintf(name, sizeof name, "%.24s", Connections[connection].Name);
    char text[96];
    snprintf(text, sizeof text, format, name);
    AddInfoMessage(text);
    Connections[connection].Vote = action;
    Connections[connection].VoteTime = 2000;
    Tessel::SendVoteNotify(action, connection);
    return;
  }
  PendingAction = action;
  ActionCountdown = delay;
}

void SendKickText(int connection, int textNumber) {
  // This is the request that HandleRaceRequest answers with CancelVotes. It is queued even when no
  // entry is found for the connection and the text cannot be sent.
  const uint8_t cancel[4] = {17, 8, 0, 0};
  QueueGamePacket(cancel, 4);
  const int entry = FindIPClientInfo(connection);
  if (entry < 0) return;
  // Byte 0 is the packet number and the text fills bytes 4 to 67, cut to 63 characters and a
  // terminating zero.
  uint8_t text[68] = {43};
  snprintf(reinterpret_cast<char*>(text + 4), 64, "%s", NumberedTextEnglish(textNumber));
  SendPacketToConn(entry, text, 68);
}

// The host's check of a guest's restart vote: too early after the start or
// the first finish, or cars still racing.
static void CheckRestart(int connection) {
  Race* race = CurrentRace;
  if (!IsLiveOnlineHost() || IsReplayPlayback() || connection == 0 || PendingAction != ActionNone || !race ||
      race->SessionState != 1)
    return;
  uint8_t owns[MaxConnections];
  if (CountPlayerConnections(owns) <= 1) return;
  // Steps since the start, with StartDelay taken off at 100 steps a unit: step 1500 with a delay
  // of 5 gives 1000. The value is negative before the start, which the minimum below also refuses.
  const int32_t sinceStart = (int32_t)race->StepCounter - race->StartDelay * 100;
  if (race->ResultCount > 0) {
    if (sinceStart - race->Results[0].Time < RestartEndSeconds * 100) return SendKickText(connection, 53);
    int racing = 0;
    for (int i = 0; i < race->SlotCount; ++i) {
      const Car* car = CarInSlot(*race, i);
      // A car counts as racing only if it started on the grid, has not finished, is not going
      // backwards and is faster than its slow speed. A single such car does not block the restart.
      if (car && car->StartedOnGrid && !car->Finished && car->BackwardSteps == 0 && car->Speed > car->GetSlowSpeed()) ++racing;
    }
    if (racing > 1) SendKickText(connection, 54);
    return;
  }
  if (sinceStart < RestartMinSeconds * 100) SendKickText(connection, 53);
}

// A player leaves the race for the spectators (or is taken out), with its line.
static void TakeOut(int slotIndex, const char* format) {
  Race* race = CurrentRace;
  char name[25];
  snprintf(name, sizeof name, "%.24s", race->Slots[slotIndex].Info.Name);
  if (format) AddMessageFormat(format, name);
  // The odometer needs both the car and the player's info, so it is sent before either is removed.
  if (Car* car = CarInSlot(*race, slotIndex)) car->SendOdometer(&race->Slots[slotIndex].Info);
  RemoveCarFromGame(slotIndex);
  race->RemovePlayer(slotIndex);
}

void HandleRaceRequest(const uint8_t* packet, int, int connection) {
  DelaySyncCheck();
  Race* race = CurrentRace;
  switch (packet[1]) {
    case 0: ApplyVote(connection, ActionEnd, "%s^8 voted to END RACE"); break;
    case 1:
      ApplyVote(connection, ActionRestart, "%s^8 voted to RESTART");
      // The vote is already stored at this point; a refusal takes it back by cancelling all votes.
      CheckRestart(connection);
      break;
    case 2: ApplyVote(connection, ActionQualify, "%s^8 voted to QUALIFY"); break;
    case 4: GamePaused = !GamePaused; break;
    case 5: if (IsReplayPlayback()) HalveReplaySpeed(); break;
    case 6: if (IsReplayPlayback()) DoubleReplaySpeed(); break;
    case 7:
      if (PlayerConnecting || !race) break;
      // One request takes out one player: the loop ends at the first match, before the changed
      // slots are looked at again.
      for (int i = 0; i < race->SlotCount; ++i) {
        const PlayerInfo& p = race->Slots[i].Info;
        if (p.Connection != connection || (p.Kind & 2) || !CarInSlot(*race, i)) continue;
        TakeOut(i, "%s^8 joined the spectators");
        break;
      }
      break;
    case 8:
      if (PlayerConnecting) break;
      AddInfoMessage("Vote cancelled");
      CancelVotes();
      break;
    case 9: {
      if (PlayerConnecting || !race) break;
      int index = -1;
      RacePlayer* slot = race->FindPlayerById(packet[2], &index);
      // A guest takes out only its own players.
      if (!slot || !CarInSlot(*race, index) || (connection != 0 && slot->Info.Connection != connection)) break;
      static const char* const Reasons[] = {nullptr, "%s^8 did not finish", "%s^8 took the wrong route",
                                            "%s^8 drove into a restricted area"};
      // Reason 0 and values above 3 give a null format, and TakeOut then removes the player
      // without a line.
      TakeOut(index, packet[3] <= 3 ? Reasons[packet[3]] : nullptr);
      break;
    }
    case 10:
      if (!race) break;
      for (int i = 0; i < race->SlotCount; ++i) {
        const PlayerInfo& p = race->Slots[i].Info;
        // Player id 0 selects every player, but a guest's request still reaches only the guest's
        // own cars.
        if (packet[2] != 0 && p.PlayerId != packet[2]) continue;
        if (connection != 0 && p.Connection != connection) continue;
        if (Car* car = CarInSlot(*race, i)) car->StatusText = nullptr;
      }
      break;
    default: break;  // 3: nothing
  }
}

int FormatActionCountdown(char* out, int size) {
  if (PendingAction == ActionNone || ActionCountdown <= 0 || size <= 0) return 0;
  const Race* race = CurrentRace;
  // Ending or restarting while qualifying is named after qualifying, as in "Qualifying ENDS : 3".
  const char* what = PendingAction == ActionQualify || (race && race->SessionState == 2) ? "Qualifying" : "Race";
  const char* verb = PendingAction == ActionEnd ? "ENDS" : PendingAction == ActionRestart ? "RESTARTS" : "STARTS";
  // The division rounds down before 1 is added: 299 shows 3, 100 shows 2 and 99 shows 1, so 0 is
  // never shown.
  snprintf(out, (size_t)size, "%s %s : %d", what, verb, ActionCountdown / 100 + 1);
  return 1;
}
