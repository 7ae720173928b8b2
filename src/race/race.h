// The race record: the track and its options, the rules bytes, up to 24
// player slots, the race order and the results. One instance exists at a
// time; CurrentRace names it and is null in the menus.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "physics/car_setup.h"
#include "race/player_info.h"
#include "ui/colours.h"

class Car;
class RigidBody;
struct AIDriver;
struct BinaryFile;

// The player's car: whether a custom skin is used, the car's full name, its
// colour scheme and setup (204 bytes, the same in the join packet).
struct CarChoice {
  int32_t CustomSkin;
  char CarName[32];
  ColourConfig Colours;
  CarSetup Setup;
};
static_assert(sizeof(CarChoice) == 204, "record layout");

struct RacePlayer {
  RigidBody* Car;    // the player's car, owned by the slot; null until created
  AIDriver* Driver;  // a local computer driver, owned by the slot; else null
  int32_t PendingStep;
  uint8_t PendingFlag;
  uint8_t JoinSent;
  PlayerInfo Info;
  CarChoice Choice;
  uint8_t CarState[68];  // the last car state record received for the player
  uint16_t ControlCopy[18];  // the car's inputs at the last step (replay recording)
  // What the join packets tell of a car already racing, applied when this
  // computer enters the running race: its condition record (when the first
  // byte is set), 16 impacts of 4 bytes (used when the second byte is set),
  // its progress record and whether it finished.
  uint8_t Condition[52];
  uint8_t Impacts[16][4];
  uint8_t Progress[16];
  uint8_t Finished;
  int32_t GridNumber;  // the start place, 0..23; -1 none

  void DeleteCar();
  // Control copy at rest (steer 0x8000, H-shifter gear 255); pending state cleared.
  void ResetControls();
  // Player id into byte 1, the choice into bytes 8-211, the setup part
  // enciphered with the key of the packet's key word (bytes 0 and 4 are the caller's).
  void PackCarChoice(uint8_t* packet212) const;
  // Deciphers the setup part, takes the 204 bytes and terminates every text.
  void StoreCarChoice(const uint8_t* packet212);
  // Builds, queues and sends the join packet (type 5); 0 when nothing was sent.
  int SendJoin(int nameIndex);
  // Folds the slot into three running check registers.
  void AddToChecksum(uint32_t* a, uint32_t* b, uint32_t* c) const;
  // The player record of race configuration files and replays. Mode 0 stores
  // the setup plain, 1 enciphered with the key, 2 as zeros.
  void Write(BinaryFile& file, int mode, const uint32_t key[4]) const;
  void Read(BinaryFile& file, int version, int enciphered, const uint32_t key[4]);
  // The cipher key of the slot for a packet's key word.
  void BuildKey(uint32_t keyWord, uint32_t key[4]) const;
};

// One finishing or qualifying entry (52 bytes, as in packets).
struct RaceResult {
  enum { Announced = 1, Confirmed = 2, DisqualifiedDrive = 4, DisqualifiedStop = 8, Added30 = 16, Added45 = 32,
         MissedPitStop = 64, DisqualifyingMask = 4 | 8 | 64, TimePenaltyMask = 16 | 32 };
  char Name[32];       // the player's name and plate
  char CarCode[4];     // short car name
  uint16_t Laps;
  uint16_t Flags;      // the player's flags
  uint8_t ResultFlags;
  uint8_t PitStops;
  uint8_t Zero[2];
  int32_t Time;        // hundredths
  int32_t BestLap;     // hundredths

  void Set(const PlayerInfo& info, const char* carCode, int32_t time, int32_t bestLap, uint8_t resultFlags, int laps,
           uint8_t pitStops);
};
static_assert(sizeof(RaceResult) == 52, "record layout");

// The best valid lap of a hot-lap session.
struct BestLapRecord {
  int32_t Lap;         // 1-based, 0 none
  int32_t SplitCount;  // 1..4
  int32_t Splits[4];   // split and lap times, hundredths
};

struct Race {
  enum { MaxSlots = 24, MaxResults = MaxSlots, OfflinePlayers = 12 };
  uint32_t StepCounter;  // 10 ms steps since the session started
  char Track[32];
  int32_t Configuration;  // 1-based
  int32_t Reversed;
  int32_t Weather;
  int32_t WorldSeed;
  uint8_t QualifyingLength;  // minutes, 0 none
  uint8_t StartDelay;        // seconds to the green light
  // 0 practice; 1..100 laps, 101..190 10 x n - 900 laps, above 190 timed
  // (n - 190 hours).
  uint8_t RaceLength;
  uint8_t SkillLevel;  // 0..4
  uint8_t Wind;        // 0 none, 1 low, 2 high
  uint8_t HotLapOption;
  int32_t SlotCount;         // players, 0..24
  int32_t SelectionRefresh;  // ms
  int32_t SelectedPlayer;    // -1 none
  int32_t HotLapMode;
  int32_t CurrentLapValid, NextLapValid;  // 0 not judged, 1 valid, 2 invalid
  BestLapRecord BestLap;
  int32_t ConfirmationStep;
  uint8_t ResultCount;
  uint8_t CarsLoaded;
  uint8_t OrderCount;
  uint8_t ResultsPending;
  uint8_t Order[MaxSlots];  // slot indexes, leader first
  int32_t StartPositions[MaxSlots][3];
  RacePlayer Slots[MaxSlots];
  RaceResult Results[MaxResults];

  // Kept beside the record by the race rules.
  uint8_t SessionState;      // multiplayer race kind: 0 none, 1 race, 2 qualifying
  uint8_t StartDelaysOn;
  uint8_t SlowSpeed;         // m/s; below half of it a car counts as slow
  uint8_t MessagesSilenced;
  uint8_t TimedRouteActive;  // the layout holds a timed route with a start object
  uint8_t LayoutStartActive; // the layout gives the start position: results survive a restart
  uint8_t FinishAnnounced;
  uint8_t LoadedFromFile;

  Race();
  ~Race();
  Race(const Race&) = delete;
  Race& operator=(const Race&) = delete;

  void DeleteCars();
  // Appends a slot; null when the race is full or the connection has three players.
  RacePlayer* AddPlayer(const PlayerInfo& info);
  void UpdatePlayer(const PlayerInfo& info);
  void RemovePlayer(int index);
  RacePlayer* FindFirstLocalPlayer(int* index);
  int FirstLocalHumanIndex() const;
  int HasLocalHuman() const;
  int IsLocalConnectionIn() const;
  RacePlayer* FindPlayerById(int id, int* index);
  int IndexOfPlayerId(int id) const;
  RacePlayer* FindPlayerByName(const char* name);
  RacePlayer* FindConnectionPlayer(int conn);
  int IsNameTaken(const char* name, int conn) const;
  int IsPlainNameTaken(const char* name, int conn) const;
  void UpdateOwnPlayerIndex();
  void LinkCarsToChoices();
  void SendLocalPlayerInfo();
  // At a race start: every slot's control copy to rest, hot-lap mode and the
  // validities set again, the order emptied; the results cleared unless kept.
  void Reset(int keep);
  // Steps every local computer driver by 0.01 s (they write their cars' inputs).
  void StepAIDrivers();
  // Rebuilds the race order: most laps first, then the farthest past the
  // finish node; ties keep slot order. Empty outside a race on a timed path.
  void UpdateOrder();
  // Every car sends its odometer and fuel counters.
  void SendOdometers();
  // Check value of every car's motion state, for replays and sync checks.
  static uint32_t StateChecksum();

  // Reasons 0 ground, 1 wall, 2 object, 3 wrong way.
  void InvalidateHotLap(int reason);
  // The validity of the next lap becomes the current one's; the next is 0.
  int AdvanceLapValidity();
  // offPath: the answer of CountWheelsOffPath.
  void SetNextLapValid(int offPath) { NextLapValid = 2 - offPath; }
  int GetLapCount() const;
  void ClearHotLapBest();
  // A finishing car enters the results at its place (with its penalty),
  // is marked finished and the confirmation waits a second more.
  void SubmitFinish(int slotIndex, int32_t totalTime, int laps);
  // Qualifying and timed-route results: each player's best entry (by total
  // time when it is not 0, else by lap time).
  void SubmitLapTime(int slotIndex, int32_t lapTime, int32_t totalTime);
  void InsertLapTime(int slotIndex, int32_t lapTime, int32_t totalTime);
  // Confirms and announces every entry nobody can pass any more; an entry
  // still open is announced once and looked at again a second later.
  void ConfirmResults();
  // 1 once results wait and the step counter reached the confirmation step.
  int IsConfirmationDue() const;
  // A removed car: unconfirmed results wait a second more.
  void ExtendConfirmTime();
  void ClearResults();
  // Host: asks the first car stopped long after a finish out of the race;
  // 1 when a request was sent.
  int CheckStoppedAfterFinish();
};

// Announces the slot's confirmed place (index 0 the winner); final selects
// the first wording of a result not announced before.
void AnnounceFinish(int slot, int placeIndex, int final);
// "1st".."24th" for places 1 to MaxPlayers, else "unclassified".
const char* GetPlaceText(int place);
// The host's rules demand a pit stop (bit 6 of its rule flags).
extern int MustPitRule;

// The most players of a race: 12 offline, 24 online (a host without guests
// counts as online).
int MaxPlayers();

// The one race record, null when none.
extern Race* CurrentRace;

// The car of a race slot: null outside the slots, for an empty slot and for a
// body that is not a car.
Car* CarInSlot(const Race& race, int slotIndex);

// Fills a choice for the local player and for computer driver `nameIndex`.
void LoadLocalCarChoice(CarChoice* choice);
void LoadAICarChoice(CarChoice* choice, int nameIndex);
// The car-data check value of the join packet for car index `carIndex`.
uint32_t CarDataCheckValue(int carIndex, uint32_t challenge);
// The challenge the host sent during admission.
extern uint32_t CarDataChallenge;

// While a timed route is active: the car that knocked the object is penalised.
void NotifyObjectHit(const FixedVec& position, float radius);
// 1 when a race is set and the game is not in qualifying.
int IsRaceSession();
// 1 when fewer than three wheels stand on surface kinds 3 or 4 (off the
// track), else 0.
int CountWheelsOffPath(const Car* car);
// Whether a counted crossing starts the split display.
extern int ShowSplits;
// Handles a crossing of timing line `line` (1 the finish line).
void CrossSplit(int line, Car* car, int countRemoteLaps);
// Set at the green light of a race session; cleared by a race start and the
// first finish.
extern int RaceRunning;
