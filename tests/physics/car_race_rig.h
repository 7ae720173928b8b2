// A car in a race for the tests of its timing lines, pit lane, pit stops and
// flags: one race slot (player id 7) holding the car, a world with three
// timing lines (the finish and two splits), the game packets it queues and
// the game blocks it sends.
#pragma once
#include <cstdint>
#include <vector>

#include "net/online_session.h"
#include "physics/car.h"
#include "race/race.h"
#include "ui/message_lines.h"
#include "world/world.h"

struct PacketLog {
  static std::vector<std::vector<uint8_t>>& Queued() {
    static std::vector<std::vector<uint8_t>> packets;
    return packets;
  }
  static int& BlocksSent() {
    static int count = 0;
    return count;
  }
  static void Hook(int index, const void* data, int length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (index == -1) Queued().emplace_back(p, p + length);
    if (index == -2) ++BlocksSent();
  }
};

class CarRaceRig {
 public:
  enum { PlayerId = 7 };
  explicit CarRaceRig(Car* useCar = nullptr) : car(useCar ? *useCar : ownCar) {
    race.SlotCount = 1;
    race.RaceLength = 0;  // practice unless a test sets laps
    race.Slots[0].Car = &car;
    race.Slots[0].Info.PlayerId = PlayerId;
    race.Slots[0].Info.Strategy[1] = 100;
    if (car.Setup) race.Slots[0].Choice.Setup = *car.Setup;  // the chosen setup is the car's
    world.CheckpointCount = 3;
    savedRace = CurrentRace;
    savedWorld = CurrentWorld;
    CurrentRace = &race;
    CurrentWorld = &world;
    PacketLog::Queued().clear();
    PacketLog::BlocksSent() = 0;
    OnlinePacketHook = PacketLog::Hook;
    ResetGameBlock();
    ClearMessages();
  }
  ~CarRaceRig() {
    OnlinePacketHook = nullptr;
    OnlineMode = ONLINE_NONE;
    ResetGameBlock();
    CurrentRace = savedRace;
    CurrentWorld = savedWorld;
    for (RacePlayer& slot : race.Slots) slot.Car = nullptr, slot.Driver = nullptr;  // the test owns them
  }
  CarRaceRig(const CarRaceRig&) = delete;
  CarRaceRig& operator=(const CarRaceRig&) = delete;

  const std::vector<std::vector<uint8_t>>& Packets() const { return PacketLog::Queued(); }
  void ClearPackets() {
    PacketLog::Queued().clear();
    PacketLog::BlocksSent() = 0;
  }

  Race race;
  World world;

 private:
  Car ownCar;

 public:
  Car& car;

 private:
  Race* savedRace{};
  World* savedWorld{};
};

// A pit lane along y through the origin, 100 m by 10 m, limit 80 km/h.
struct PitLaneRig : CarRaceRig {
  explicit PitLaneRig(Car* useCar = nullptr) : CarRaceRig(useCar) {
    world.PitZones[0] = &zone;
    world.PitZoneCount = 1;
    world.PitZoneRadiusSq = 1.0e6f;
  }
  void PlaceCar(float x, float y) { car.Position = FixedVec{FloatToFixed(x), FloatToFixed(y), 0}; }
  void Step(int stoppedChanged = 0) { car.StepRaceSide(stoppedChanged, 0.01f); }

  PitLaneZone zone{0, 0, 0.0f, 1.0f, 50.0f, 5.0f, 80};
};

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back((uint8_t)v);
  return out;
}

// A 32-bit value little-endian, as the packets carry it.
inline std::vector<uint8_t> With32(std::vector<uint8_t> head, int32_t value) {
  for (int i = 0; i < 4; ++i) head.push_back((uint8_t)((uint32_t)value >> (8 * i)));
  return head;
}
