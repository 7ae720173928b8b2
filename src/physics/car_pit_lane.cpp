// The race side of a local car's step: stop and start packets, delayed
// reports, the pit lane's entry notices and its speed limit.
#include "physics/car.h"
#include "physics/car_race_packets.h"
#include "race/race.h"
#include "ui/message_lines.h"
#include "world/world.h"

namespace {

const Colour4* PitNoticeColour() { return &Orange; }

// How much a speeding kind weighs against a penalty already given.
const int SpeedingSeverity[7] = {0, 1, 0, 2, 0, 1, 2};

// The penalty that a speeding of this kind gives with the penalty due, 0 none.
int SpeedingPenaltyFor(int kind, int due) {
  switch (kind) {
    case 1: return due == 0 || due == 2 ? 1 : due == 4 ? 3 : 0;
    case 3: return due == 3 ? 0 : 3;
    case 5: return due == 0 ? 5 : due == 2 ? 1 : due == 4 ? 3 : 0;
    case 6: return due == 1 || due == 2 || due == 4 ? 3 : due == 3 || due == 6 ? 0 : 6;
    default: return 0;
  }
}

}  // namespace

void Car::StepRaceSide(int stoppedChanged, float dt) {
  RacePlayer* slot = FindRaceSlot();
  // 1. Moving off.
  if (slot && stoppedChanged && !Stopped && (LightFlash[0] != 255 || LightFlash[1] != 255))
    QueueShortPacket(71, 0, 0, 0);
  // 2. Delayed reports; they wait while a player is connecting.
  if (slot && NoPendingVoteAction() && !PlayerConnecting) {
    if (ReportCountdown[0] > 0 && --ReportCountdown[0] == 0) {
      uint8_t packet[16] = {69, slot->Info.PlayerId};
      for (int i = 0; i < 3; ++i) PutLittle32(packet + 4 + 4 * i, ReportValues[i]);
      QueueGamePacket(packet, sizeof packet);
    }
    if (ReportCountdown[1] > 0 && --ReportCountdown[1] == 0) {
      uint8_t packet[8] = {56, slot->Info.PlayerId};
      PutLittle32(packet + 4, SessionReportValue);
      QueueGamePacket(packet, sizeof packet);
    }
  }
  StepPitLane(slot);
  StepPitStop(slot, stoppedChanged, dt);
}

void Car::StepPitLane(RacePlayer* slot) {
  const PitLaneZone* zone = CurrentWorld ? CurrentWorld->FindPitLaneZone(Position.x, Position.y) : nullptr;
  // 3. Outside the pit lane.
  if (!zone) {
    if (PitState != 0) {
      PitState = 0;
      if (PenaltyDue == 2 && slot) {
        QueueShortPacket(66, slot->Info.PlayerId, 0, 0);
        SendGameBlock(0);
      }
    }
    return;
  }
  // 4. Entering it.
  if (PitState == 0) {
    const char* purpose = PenaltyDue == 1 || PenaltyDue == 3 ? "no purpose"
                          : PenaltyDue == 2                  ? "drive-through penalty"
                          : PenaltyDue == 4                  ? "stop-go penalty"
                                                             : nullptr;
    PitState = purpose ? 3 : 1;
    if (purpose) AddMessagePair("ENTERED pit lane for", purpose, PitNoticeColour());
  }
  // 5. Its speed limit.
  const float limit = (float)zone->SpeedLimit * 0.2777778f;
  if (!(Speed > limit)) return;
  const Race* race = CurrentRace;
  const int late = race && IsRaceSession() && LapsDone >= race->GetLapCount() - 3;
  const int kind = Speed <= limit + 5.555556f ? (late ? 5 : 1) : (late ? 6 : 3);
  if (SpeedingSeverity[kind] <= SpeedingSeverity[SpeedingPenalty < 7 ? SpeedingPenalty : 0]) return;
  const int penalty = SpeedingPenaltyFor(kind, PenaltyDue);
  if (!penalty) return;
  SpeedingPenalty = (uint8_t)penalty;
  if (slot) QueueShortPacket(66, slot->Info.PlayerId, penalty, 0);
}
