/*
 * Builds the centre lines of the race display from state kept elsewhere: the pending vote action,
 * the cars' places along the world's path, and a car's pit work. The two drawing functions put
 * their text out through SayCentred and return 1 when they drew, so a caller can tell that the
 * line is taken. WatchYellowFlag draws nothing and just sets a countdown in the session. Nothing
 * is remembered here between calls.
 */
#include "race/centre_messages.h"

#include <cstdio>

#include "frame/globals.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/interface_text.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "race/track_path.h"
#include "race/votes.h"
#include "ui/text_table.h"
#include "world/world.h"

namespace {

enum { StopGoSteps = 1000, LastPitStage = 4, MaxPitWork = 17 };

const TextId Sides[6] = {T_3g_capsfrnt, T_3g_capslefr, T_3g_capsrifr, T_3g_capsrear, T_3g_capslere, T_3g_capsrire};

// The lower line's work in progress.
void PitWorkText(char* out, size_t size, int work) {
  // Works 2 to 13 run in pairs over the six sides, even for damage and odd for a change: 6 gives 6
  // / 2 - 1 = 2 and 7 gives (7 - 3) / 2 = 2, the same side. The caller's range check of 1 to
  // MaxPitWork keeps the index inside Sides.
  if (work == 1) snprintf(out, size, "%s", Text(T_3g_capsstop));
  else if (work <= 13 && work % 2 == 0) snprintf(out, size, Text(T_3g_capsdamx), Text(Sides[work / 2 - 1]));
  else if (work <= 13) snprintf(out, size, Text(T_3g_capsxcha), Text(Sides[(work - 3) / 2]));
  else if (work <= 15) snprintf(out, size, Text(T_3g_capsxdam), Text(work == 14 ? T_3g_capsminr : T_3g_capsmajr));
  else snprintf(out, size, "%s", Text(work == 16 ? T_3g_capssetu : T_3g_capsrefu));
}

}  // namespace

int ShowActionCountdown() {
  if (PendingAction == ActionNone || ActionCountdown <= 0) return 0;
  const char* what = PendingAction == ActionQualify ? "Qualifying" : "Race";
  const char* verb = PendingAction == ActionQualify ? "STARTS" : PendingAction == ActionRestart ? "RESTARTS" : "ENDS";
  char line[64];
  // The added 1 rounds the count up so that it ends on 1, not 0: 250 left shows 3, and 1 to 99
  // show 1.
  snprintf(line, sizeof line, "%s %s : %d", what, verb, ActionCountdown / 100 + 1);
  // Flashing between white and yellow every 256 ms.
  SayCentred(line, (GameTime & 256) ? 0xFFFFFFFFu : 0xFFFFFF00u);
  return 1;
}

void WatchYellowFlag(GameSession* s, const Car* viewed) {
  const Race* race = CurrentRace;
  const World* world = CurrentWorld;
  // The node difference needs the path-information path's node count.
  if (!race || !world || !world->InfoPath || world->InfoPath->NodeCount <= 0 || !viewed->Follower) return;
  if (!(viewed->Speed > viewed->GetSlowSpeed())) return;
  const int n = world->InfoPath->NodeCount, own = viewed->Follower->Node;
  if (own < 0) return;
  for (int i = 0; i < race->SlotCount && i < Race::MaxSlots; ++i) {
    const Car* car = CarInSlot(*race, i);
    if (!car || car == viewed || !(car->FlagBits & 2) || !car->Follower || car->Follower->Node < 0) continue;
    // The double remainder wraps the difference round a closed path, as % keeps the sign. With 200
    // nodes, own 190 and the other at 5, -185 becomes 15 ahead; a car 5 nodes behind becomes 195
    // and falls outside the range.
    const int ahead = ((car->Follower->Node - own) % n + n) % n;
    if (ahead >= 1 && ahead <= 30) s->Countdown1 = 100;
  }
}

int ShowPitStop(const Car* car, unsigned colour) {
  char line[64];
  // A remote car offers just a flag here, so its line has neither seconds nor a work line.
  if (car->RemoteCar) {
    if (!car->RemotePitStop) return 0;
    SayCentred(Text(T_3g_pit_stop), colour);
    return 1;
  }
  const int work = car->PitJob;
  if (work < 1 || work > MaxPitWork) return 0;
  // A hundred steps make a second, and the division drops the rest: 250 steps show 2.
  const int seconds = (car->StepCount - car->PitStopStep) / 100;
  if (car->PitState == LastPitStage) {
    TextId format = T_3g_p_finshx;
    if (car->PenaltyDue == 2) format = T_3g_p_nowrkx;
    else if (car->PenaltyDue == 4 && car->StepCount - car->PitStopStep < StopGoSteps) format = T_3g_p_pnltyx;
    // Penalty 4 has its own line while under 1000 steps have passed, that is while 0 to 9 seconds
    // show; after that the finishing line takes over.
    snprintf(line, sizeof line, Text(format), seconds);
    SayCentred(line, colour);
    return 1;
  }
  snprintf(line, sizeof line, Text(T_3g_pitstopx), seconds);
  SayCentred(line, colour);
  PitWorkText(line, sizeof line, work);
  SayCentred(line, colour, 1);
  return 1;
}
