// A screen that runs a game session headless on the test clock: 1 to 24
// computer-driver slots on the flat test world, each car driven by a
// step-keyed script, so the same script gives the same race whatever the
// frame times. Online it runs as a host without guests (24 players).
#pragma once
#include <cstdint>
#include <vector>

#include "frame/screen.h"
#include "race/ai_driver.h"
#include "test_support/car_drive.h"

struct GameSession;
struct Race;

// From step FromStep on (until the next stretch) the car drives with these;
// a shift is pressed on the stretch's first step.
struct ScriptStretch {
  uint32_t FromStep;
  float Throttle, Brake, Steer;
  int ShiftUp, ShiftDown;
};

// Every car accelerates, then weaves and brakes; with 24 cars online,
// slot i starting 7 steps after slot i - 1, the race reaches WeaveHash at
// step 3000 (the determinism test and bench/session_step check it).
extern const std::vector<ScriptStretch> WeaveScript;
constexpr uint32_t WeaveStagger = 7, WeaveHashStep = 3000;
constexpr uint64_t WeaveHash = 0xd9939d17b2e47d7dull;

struct Race;
// Local computer-driver slots "Car0".."Car<n-1>" with ids 1..n, in the first
// three cars of the table by turn; the slot unknownAt asks for a car that
// does not exist.
void AddComputerSlots(Race* race, int cars, int unknownAt = -1);

class SessionScreen {
 public:
  // cars 1..24; with unknownAt >= 0 that slot names a car that does not
  // exist. Origin and join time as CreateGameSession takes them; prepare
  // sees the filled race record before the session is made.
  explicit SessionScreen(int cars, int online = 0, int unknownAt = -1, int origin = 0, int joinTime = 0,
                         void (*prepare)(Race&) = nullptr);
  ~SessionScreen();
  SessionScreen(const SessionScreen&) = delete;
  SessionScreen& operator=(const SessionScreen&) = delete;

  // Every slot drives the script, slot i offset by i x stagger steps.
  void SetScript(std::vector<ScriptStretch> script, uint32_t stagger = 0);
  // One pass of the frame with `ms` on the clock since the last.
  void Frame(int ms);
  // Frames of the given times in turn (repeated) until the race step counter
  // reaches `step` exactly; the last frame is cut to end there.
  void RunToStep(uint32_t step, const std::vector<int>& frameTimes);
  uint32_t Step() const;
  // CarDrive's state hash over every slot's car.
  uint64_t StateHash() const;
  Car* CarAt(int slot) const;

  CarDrive Drive;  // the tables, the vehicle objects and the flat world
  Screen Top{};
  Race* Record{};
  GameSession* Session{};
  std::vector<ScriptStretch> Script;
  uint32_t Stagger{};
};
