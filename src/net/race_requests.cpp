#include "net/race_requests.h"

#include <cstdint>
#include <cstdio>

#include "frame/globals.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "race/race.h"
#include "ui/message_lines.h"

namespace {

enum { JoinWaitSteps = 1200 };

void QueueRequest(uint8_t request) {
  const uint8_t packet[4] = {17, request, 0, 0};
  QueueGamePacket(packet, 4);
}

}  // namespace

void RequestRestart() {
  if (CheckBusyForAction("start race")) return;
  QueueRequest(1);
}

void RequestQualify() {
  const Race* race = CurrentRace;
  const char* reason = !race                       ? "Not enabled"
                       : race->TimedRouteActive    ? "Autocross"
                       : race->RaceLength == 0     ? "Practice session"
                       : !race->QualifyingLength   ? "Not enabled"
                                                   : nullptr;
  if (reason) {
    char text[64];
    snprintf(text, sizeof text, "Can't qualify - %s", reason);
    AddErrorMessage(text);
    return;
  }
  if (CheckBusyForAction("qualify")) return;
  QueueRequest(2);
}

const char* GetJoinCountdownText(const char* word) {
  const Race* race = CurrentRace;
  if (!race || race->StepCounter >= JoinWaitSteps) return nullptr;
  static char text[32];
  snprintf(text, sizeof text, "%s (%u)", word ? word : "", (unsigned)((JoinWaitSteps - race->StepCounter + 99) / 100));
  return text;
}
