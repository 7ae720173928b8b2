// What the car reads of a player's information (least form until the race
// session's player records land).
#pragma once
#include <cstdint>

struct PlayerInfo {
  // Option bits: 0 left-hand drive, 1 throttle cut on up-shifts, 2 blip on
  // down-shifts, 3 automatic gears, 6 anti-lock brakes, 9 automatic clutch.
  uint16_t Flags{};
  uint8_t Kind{};  // 0 a local human player, 1 and 3 remote players
};
