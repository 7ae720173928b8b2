// Putting the race's cars on the grid: the slots' cars, the controls at
// rest, the local and the viewed car and the physics list.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/constants.h"
#include "frame/fixed_point.h"
#include "graphics/particles.h"
#include "graphics/skid_marks.h"
#include "net/game_blocks.h"
#include "physics/car_tables.h"
#include "race/ai_driver.h"
#include "race/game_session.h"
#include "net/online_session.h"
#include "race/path_follower.h"
#include "race/ai_driver.h"
#include "race/race.h"
#include "race/votes.h"
#include "sound/car_sound_scene.h"
#include "ui/message_lines.h"
#include "world/world.h"

namespace {

int IsZero(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return 0;
  return 1;
}

// Slot i's start position: the world's grid place i (kept in the race
// record), else one kept from before; without either the cars stand in
// pairs 8 m apart, 4 m across.
void PlaceOnGrid(Race& race, int i, Car& car) {
  FixedVec point{};
  float heading = 0.0f;
  const World* world = CurrentWorld;
  if (world) world->GetStartPosition(&point, &heading, i);
  int32_t* at = race.StartPositions[i];
  if (point.x || point.y || point.z) {
    at[0] = point.x;
    at[1] = point.y;
    at[2] = point.z;
    car.Position = FixedVec{point.x, point.y, point.z + FloatToFixed(1.0f)};
  } else if (!IsZero(at, sizeof race.StartPositions[i])) {
    car.Position = FixedVec{at[0], at[1], at[2]};
  } else {
    car.Position = FixedVec{FloatToFixed(4.0f * (float)(i % 2)), FloatToFixed(-8.0f * (float)(i / 2)), FloatToFixed(1.0f)};
  }
  if (car.Follower) car.Follower->Reset();
  car.PlaceAt(heading, 0, 0);
}

// The kind order in which the viewed car is chosen: a local human first,
// then a remote human, a local computer driver, a remote one.
int ViewRank(int kind) {
  switch (kind) {
    case PlayerInfo::LocalHuman: return 0;
    case PlayerInfo::RemoteHuman: return 1;
    case PlayerInfo::LocalAI: return 2;
    default: return 3;
  }
}

}  // namespace

int CreatePlayerCar(GameSession*, int slotIndex) {
  Race* race = CurrentRace;
  if (!race || slotIndex < 0 || slotIndex >= race->SlotCount) return 0;
  RacePlayer& slot = race->Slots[slotIndex];
  slot.DeleteCar();
  const int index = FindCarName(slot.Choice.CarName);
  Car* car = index >= 0 ? new Car() : nullptr;
  const int ownSetup = !IsZero(&slot.Choice.Setup, sizeof slot.Choice.Setup);
  const int ownColours = !IsZero(&slot.Choice.Colours, sizeof slot.Choice.Colours);
  if (!car || !car->LoadDefinition(CarTable[index].Name, 0, slot.Info.DriverFigure, 0, ownSetup ? &slot.Choice.Setup : nullptr,
                                   ownColours ? -1 : 0, ownColours ? &slot.Choice.Colours : nullptr, 0,
                                   slot.Info.Plate, 0, slot.Info.HelmetSkin, slot.Info.SkinTime)) {
    delete car;
    race->CarsLoaded = 0;
    char name[25];
    std::memcpy(name, slot.Info.Name, 24);
    name[24] = 0;
    AddMessageFormat("Could not load %s^8's car", name);
    return 0;
  }
  if (!ownSetup && car->Setup) slot.Choice.Setup = *car->Setup;
  if (!ownColours && car->Colours) slot.Choice.Colours = *car->Colours;
  car->RemoteCar = slot.Info.Kind == PlayerInfo::RemoteHuman || slot.Info.Kind == PlayerInfo::RemoteAI;
  car->SetFuelPercent(slot.Info.Strategy[0] ? slot.Info.Strategy[0] : 100);
  slot.Car = car;
  if (slot.Info.Kind == PlayerInfo::LocalAI) slot.Driver = CreateAIDriver(slot.Info.Name, car, race->SkillLevel);
  race->LinkCarsToChoices();
  return 1;
}

void StartRace(GameSession* session, int replay, int joinTime, int) {
  CarSoundScene::Reset();  // stops the stream
  CancelVotes();
  ClearParticles();
  ClearSkidMarks();
  if (!session) return;
  session->Controls.Clear();
  session->PendingControls.Clear();
  session->ReplayHalted = 0;
  session->ReplayPlayback = (uint8_t)(replay ? 1 : 0);
  session->BackdropPushed = 1;
  session->LocalCar = session->ViewedCar = nullptr;
  Race* race = CurrentRace;
  session->Physics.Clear();
  if (!race) return;
  race->Reset();
  if (!replay) {
    // A lesson of one player keeps its own delay; a join keeps the host's.
    if (!joinTime && !(LessonState && race->SlotCount <= 1)) race->StartDelay = (uint8_t)(race->SlotCount / 2 + 6);
    if (CurrentWorld) CurrentWorld->InitWind(race->RaceLength, race->StartDelay, race->Wind, OnlineMode != 0);
  }
  if (!joinTime) {
    race->StepCounter = 0;
    RaceStartNetTime = NetTime;
  }
  int viewedRank = 4;
  for (int i = 0; i < race->SlotCount; ++i) {
    Car* car = CarInSlot(*race, i);
    if (!car) continue;
    PlaceOnGrid(*race, i, *car);
    car->Inputs.Clear();
    car->StartRaceTiming();
    if (AIDriver* driver = race->Slots[i].Driver) driver->DrivenCar = car, driver->Reset();
    const int rank = ViewRank(race->Slots[i].Info.Kind);
    if (rank < viewedRank) {
      viewedRank = rank;
      session->ViewedCar = car;
    }
    if (!session->LocalCar && race->Slots[i].Info.Kind == PlayerInfo::LocalHuman) session->LocalCar = car;
  }
  SetCurrentPhysicsList(&session->Physics);
  session->Physics.AddRaceCars();
  race->UpdateOrder();
}

int GetPathStart(FixedVec* point, float* heading, int gridNumber) {
  const TrackPath* path = CurrentWorld ? CurrentWorld->Path : nullptr;
  if (!path || path->NodeCount <= 0 || !path->Nodes) return 0;
  // Counted back from the finish (node 0 without one), round the path.
  const int start = path->FinishNode >= 0 && path->FinishNode < path->NodeCount ? path->FinishNode : 0;
  const int64_t back = (int64_t)start - 10 * (int64_t)gridNumber;
  const int node = (int)(((back % path->NodeCount) + path->NodeCount) % path->NodeCount);
  const PathNode& n = path->Nodes[node];
  const float side = 0.25f * (n.LeftOuter + n.RightOuter);
  *point = FixedVec{n.Position.x + FloatToFixed(n.Direction.y * side), n.Position.y - FloatToFixed(n.Direction.x * side),
                    n.Position.z};
  *heading = std::atan2(-n.Direction.x, n.Direction.y);
  return 1;
}
