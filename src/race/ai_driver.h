// A computer driver: it follows the track path with its own path follower,
// keeps a racing line learnt for its track, car, name and skill, and writes
// throttle, brake and steer into its car's inputs every 10 ms step.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "race/path_follower.h"
#include "race/racing_line.h"

class Car;
struct Screen;

struct AIDriver {
  enum { WaitingForStart = 1, Racing = 2, ReversingOut = 3, Stopped = 4, Repairing = 5 };
  enum { MaxTraffic = 24 };
  enum { Newbie = 0, Learner = 1, Ok = 2, Quick = 3, Pro = 4 };

  Car* DrivenCar{};
  int32_t State{WaitingForStart};
  int32_t SubState{};
  int32_t BuildNode{-1};
  PathFollower Follower;
  PathInfo Line;
  float ThrottleTarget{}, SteerTarget{}, BrakeTarget{};
  struct { int32_t X, Y; } SectorHistory[4]{};
  int32_t SectorCount{};  // checks recorded since the history was cleared
  int32_t LearningNode{-1};
  int32_t LateralCount{};
  float LateralSum{};
  float LookAhead{0.2f};
  int32_t BrakingCount{};
  float BrakingSum{};
  uint8_t Replan[2]{};  // a save at the session end; one optimisation pass
  uint8_t SkillLevel{4};
  float SteerRate{};
  float BrakeRatio{}, DownforceRatio{}, PowerRatio{}, DragRatio{};
  float LateralTarget{}, FollowOffset{};
  // Traffic.
  uint8_t Passing{}, BarrierAhead{}, PullingIn{};
  float BrakingUrge{}, TrafficLimit{200.0f};
  float FollowUrge{}, FollowLimit{200.0f};  // what following the cars being passed would ask
  int32_t ExaminedSlot{};
  Vec3 ExaminedDistance{};
  float ExaminedLength{};
  struct TrafficEntry {
    int32_t Countdown;
    int32_t PassActive;
    float PassOffset;
  } Traffic[MaxTraffic]{};
  // Free band across the line left by cars alongside (metres from the line).
  float BandLeft{}, BandRight{};
  uint8_t BandNarrowed{};
  // The driver's own node (moved by the predicted point), the velocity of the
  // last step for the acceleration, and the steps driven.
  int32_t Node{-1};
  Vec3 LastVelocity{};
  uint32_t StepsRun{};
  int32_t ReverseSteps{};
  uint32_t ResetsAsked{};   // resets asked for when stuck, since the driver was made
  uint32_t RepairsAsked{};  // resets asked for to have the car repaired
  int32_t FailedReverses{};  // reverse-outs in a row that left the car stuck  // resets asked for since the driver was made
  uint8_t KnowledgeRefused{};  // a file of a later version: never written over
  char Name[32]{};

  // A scripted driver for tests and tools: when set it drives instead.
  void (*Drive)(AIDriver* driver, Car* car, uint32_t step){};
  void* Context{};

  explicit AIDriver(int skill = Pro);
  AIDriver(const AIDriver&) = delete;
  AIDriver& operator=(const AIDriver&) = delete;

  // Back to the grid: state 1, targets, samples and traffic cleared, the
  // car's ratios taken again.
  void Reset();
  void Step(float dt);
  // The car completed a lap: the line is optimised at the next step and
  // saved at the session end.
  void RequestReoptimise() { Replan[0] = Replan[1] = 1; }
  // Saves the line to its knowledge file unless a lesson runs.
  void SaveKnowledge();
  void KnowledgeFileName(char* out, int size) const;
  // The line of the current path: loaded or built (racing line set-up); 0
  // when there is none (the driver stops).
  int SetUpLine();
  // 1 when the band of the car at the offset leaves the outer limits (road
  // edges for the sides) within the time; see ai_driver.cpp.
  int CheckPathAhead(int node, float offset, float speed, float limit) const;
  int CheckPathSides(int node, float offset, float speed, float limit) const;
  int CheckStuck(const FixedVec& position);
  void StartReverse();
  void LearnAtNode();

  // The states.
  void WaitForStart();
  void DriveRace();
  void ReverseOut();
  void StopCar();
  void ApplyControls(float dt);
  // Racing (ai_racing.cpp).
  void StepTraffic();
  int OwnNode() const;  // the car's own path node, else the driver's
  void PlanOvertake(int slot, const Car& other);
  void ChooseLateralTarget();
  void SteerAndSpeed();
  void GatherSamples();
  int NeedsRepair() const;
};

// A driver of the name for the car (a player slot's, created with its car).
AIDriver* CreateAIDriver(const char* name, Car* car, int skill);

// The driver file "data\drv\%s.drv": five values, written as 0.
int SaveDriverFile(const char* name);
int LoadDriverFile(Screen* screen, const char* path);
// The driver's name with every character but letters and digits removed.
void FilterDriverName(char* out, int size, const char* name);
