// The block of game packets that goes out once a frame.
#include <cstring>

#include "net/online_session.h"
#include "physics/car.h"
#include "race/race.h"

int PacketSendingSuspended = 0;
uint8_t GameBlock[256] = {};
int GameBlockLength = 0;

void QueueGamePacket(const void* data, int length) {
  if (PacketSendingSuspended || length <= 0 || length > 253) return;
  if (OnlinePacketHook) OnlinePacketHook(-1, data, length);
  if (GameBlockLength + 1 + length > 253) SendGameBlock(0);
  GameBlock[GameBlockLength] = (uint8_t)length;
  memcpy(GameBlock + GameBlockLength + 1, data, (size_t)length);
  GameBlockLength += 1 + length;
}

void SendGameBlock(int) {
  if (GameBlockLength == 0) return;
  if (OnlinePacketHook) OnlinePacketHook(-2, GameBlock, GameBlockLength);
  GameBlockLength = 0;
}

int NoPendingVoteAction() { return 1; }

int IsFinishLap(int laps, int32_t totalTime, const Car* car) {
  const Race* race = CurrentRace;
  if (!race) return 0;
  if (race->RaceLength <= 190) return laps == race->GetLapCount();
  for (int i = 0; i < race->SlotCount && i < Race::MaxSlots; ++i) {
    const Car* other = CarInSlot(*race, i);
    if (!other || other == car) continue;
    if (!other->Finished && other->LapsDone >= laps) return 0;
  }
  return totalTime >= (int32_t)(race->RaceLength - 190) * 360000;
}
