// Packet 74: the lap-timing state of a car handed to another connection at
// a driver change, packed and read here only.
#pragma once
#include <cstdint>

class Car;
struct Race;

struct CarProgressRecord {
  uint8_t PlayerId;
  uint8_t NextLine;   // 1 the finish line, 2 and up the splits
  uint8_t LapStart;   // 1 after crossing the finish line, 0 after a split
  uint16_t Laps;      // completed
  int32_t LastLap;    // hundredths
  int32_t LapStartTime;    // on the car's race clock, hundredths
  int32_t LastLapEndTime;  // race time at the end of the last completed lap
};

enum { CarProgressPacketSize = 20 };

// The car's state for the player id.
void FillCarProgress(const Car& car, int playerId, CarProgressRecord* record);
void PackCarProgress(const CarProgressRecord& record, uint8_t out[CarProgressPacketSize]);
// 0 when refused: too short, a player id not in the race, or a timing line
// past the path's checkpoints.
int ReadCarProgress(const uint8_t* packet, int length, const Race& race, int checkpoints, CarProgressRecord* record);
void ApplyCarProgress(const CarProgressRecord& record, Car& car);
// The block handler: the named player's car takes the state.
void HandleCarProgress(const uint8_t* packet, int length, int conn);
