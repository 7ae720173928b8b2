/*
 * Decides from a packet's type and the player id inside it whether its sender may act with it. Two
 * type tables settle what a type is, and CurrentRace settles who owns a player, so without a race
 * a guest's packets that name a player are refused.
 */
#include "net/sender_rules.h"

#include "net/game_blocks.h"
#include "race/race.h"

namespace {

const uint8_t HostOnly[] = {4, 10, 12, 15, 20, 27, 28, 29, 32, 33, 36, 40, 42, 53, 54, 63, 72, 73};
// The player id at byte 1 of these types; packet 11 names its players at
// bytes 2 (and 3 for a swap).
const uint8_t PlayerAtOne[] = {2, 5, 8, 26, 38, 39, 50, 55, 56, 57, 60, 66, 67, 69, 70, 74};

int OwnedBy(int id, int conn) {
  const Race* race = CurrentRace;
  if (!race) return 0;
  const int slot = race->IndexOfPlayerId(id);
  return slot >= 0 && race->Slots[slot].Info.Connection == conn;
}

}  // namespace

int IsHostOnlyType(int type) {
  for (uint8_t t : HostOnly)
    if (t == type) return 1;
  return 0;
}

int PlayerIdOffset(int type) {
  if (type == 11) return 2;
  for (uint8_t t : PlayerAtOne)
    if (t == type) return 1;
  return 0;
}

int MaySendInBlock(const uint8_t* packet, int length, int conn) {
  const int type = packet[0];
  if (conn == HostConnection) return 1;
  if (IsHostOnlyType(type)) return 0;
  const int at = PlayerIdOffset(type);
  if (!at) return 1;
  // The length test comes first, so the id byte is not read past the packet's end.
  if (length <= at || !OwnedBy(packet[at], conn)) return 0;
  // A swap names two players, and both must belong to the sender's connection.
  if (type == 11 && packet[1] == 1 && (length < 4 || !OwnedBy(packet[3], conn))) return 0;
  return 1;
}
