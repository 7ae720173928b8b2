// Putting the race's cars on the grid: the slots' cars, the controls at
// rest, the local and the viewed car and the physics list.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/globals.h"
#include "frame/text_commands.h"
#include "frame/fixed_point.h"
#include "graphics/backdrop_stack.h"
#include "graphics/particles.h"
#include "graphics/skid_marks.h"
#include "net/game_blocks.h"
#include "physics/car_tables.h"
#include "race/ai_driver.h"
#include "race/game_session.h"
#include "net/online_session.h"
#include "race/path_follower.h"
#include "race/lap_data.h"
#include "race/race.h"
#include "race/single_replay.h"
#include "race/session_commands.h"
#include "race/votes.h"
#include "remote/telemetry_outputs.h"
#include "remote/tessel.h"
#include "sound/car_sound_scene.h"
#include "ui/message_lines.h"
#include "world/world.h"
#include "world/layout_route.h"

namespace {

int IsZero(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return 0;
  return 1;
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

int IsOnlineQualifying(const Race& race) { return OnlineMode != ONLINE_NONE && race.SessionState == 2; }

int WorldHasPitLane() { return CurrentWorld && CurrentWorld->PitCount > 0; }

// The in-car view: the driver's eye when "Driver Pos View " is set.
int InCarViewMode() { return Config::DriverPosView ? 4 : 3; }

}  // namespace

void GetGridPosition(GameSession*, FixedVec* point, float* heading, int gridNumber, Car* car, int keepFollower) {
  Race* race = CurrentRace;
  const World* world = CurrentWorld;
  *point = FixedVec{};
  *heading = 0.0f;
  if (world) world->GetStartPosition(point, heading, gridNumber);
  const int inRange = race && gridNumber >= 0 && gridNumber < Race::MaxSlots;
  int32_t* kept = inRange ? race->StartPositions[gridNumber] : nullptr;
  if (point->x || point->y || point->z) {
    if (kept) kept[0] = point->x, kept[1] = point->y, kept[2] = point->z;
  } else if (kept && !IsZero(kept, sizeof race->StartPositions[0])) {
    *point = FixedVec{kept[0], kept[1], kept[2]};
  } else {
    // A venue without a grid: pairs 8 m apart, 4 m across.
    const int g = gridNumber < 0 ? 0 : gridNumber;
    *point = FixedVec{FloatToFixed(4.0f * (float)(g % 2)), FloatToFixed(-8.0f * (float)(g / 2)), 0};
  }
  if (!car || !car->Follower) return;
  if (race && IsOnlineQualifying(*race) && keepFollower) {
    car->Follower->Reset();
    return;
  }
  const int hasPath = world && world->Path && world->Path->NodeCount > 0;
  if (race && hasPath && (IsOnlineQualifying(*race) || race->HotLapMode)) {
    GetPathStart(point, heading, gridNumber < 0 ? 0 : gridNumber);
    car->Follower->Reset();
  } else if (hasPath) {
    car->Follower->Reset();
    car->Follower->FindPosition(*point, 1);
  }
}

void GetPitPosition(GameSession*, FixedVec* point, float* heading, int gridNumber, Car* car) {
  *point = FixedVec{};
  *heading = 0.0f;
  if (CurrentWorld) CurrentWorld->GetPitPosition(point, heading, gridNumber);
  if (car && car->Follower) {
    car->Follower->Reset();
    if (CurrentWorld && CurrentWorld->Path) car->Follower->FindPosition(*point, 1);
  }
}

void PlaceCarOnGrid(GameSession* session, int slotIndex, int inPits, int join) {
  Race* race = CurrentRace;
  Car* car = race ? CarInSlot(*race, slotIndex) : nullptr;
  if (!car) return;
  RacePlayer& slot = race->Slots[slotIndex];
  if (!IsReplayPlayback()) car->RequestSkinDownloads(0);
  car->StepCount = (int32_t)race->StepCounter;
  if (car->Follower) car->Follower->Reset();
  FixedVec point{};
  float heading = 0.0f;
  if (inPits) GetPitPosition(session, &point, &heading, slot.GridNumber, car);
  else GetGridPosition(session, &point, &heading, slot.GridNumber, car, join);
  car->SetPlayerOptions(&slot.Info);
  CloseRAF(car);  // no lap-data output from the start
  car->ResetRaceState();
  car->SetFuelPercent(slot.Info.Strategy[0] ? slot.Info.Strategy[0] : 100);
  car->Position = FixedVec{point.x, point.y, point.z + FloatToFixed(1.0f)};
  car->PlaceAt(heading, 0, 0);
  car->CarEngine.Running = 1;
  car->StartedOnGrid = (uint8_t)!inPits;
  if (car->Setup) *car->Setup = slot.Choice.Setup;
  car->LateStart = (uint8_t)(race->GetLapCount() > 0 && race->RaceLength <= 190 && !race->TimedRouteActive &&
                             race->ResultCount > 0);
  if (car->Colours) {
    *car->Colours = slot.Choice.Colours;
    car->ApplyBodyColours();
  }
  if (inPits) car->Handbrake = 1.0f;
}

void UpdateCarPathMode(int slotIndex) {
  Race* race = CurrentRace;
  Car* car = race ? CarInSlot(*race, slotIndex) : nullptr;
  if (!car) return;
  int updates = 0;
  if (GameState != 3 && !IsReplayPlayback()) {
    if (Config::UpdatePath == 1) updates = 1;
    else if (Config::UpdatePath == 2) updates = race->Slots[slotIndex].Info.Kind == PlayerInfo::LocalHuman;
  }
  car->UpdatesPath = (uint8_t)updates;
}

void SpectateLocalCar() {
  GameSession* session = TheSession;
  if (!session) return;
  if (session->LocalCar) session->LocalCar->LeaveTrack();
  session->LocalCar = nullptr;
  SetViewMode(2);
  ViewMode = 2;
}

void SetLocalCar(int slotIndex) {
  GameSession* session = TheSession;
  Race* race = CurrentRace;
  Car* car = race ? CarInSlot(*race, slotIndex) : nullptr;
  if (!session || !car) return;
  session->LocalCar = session->ViewedCar = car;
  car->EnterTrack();
  SetViewMode(InCarViewMode());
  RunScript(car->CarCode);
}

void ResetCarSkins() {
  Race* race = CurrentRace;
  for (int i = 0; race && i < race->SlotCount; ++i)
    if (Car* car = CarInSlot(*race, i)) car->ChangeSkin(1);
}

int NextFreeGridNumber(const Race& race, int exceptSlot) {
  for (int n = 0; n < Race::MaxSlots; ++n) {
    int used = 0;
    for (int i = 0; i < race.SlotCount && !used; ++i) used = i != exceptSlot && race.Slots[i].GridNumber == n;
    if (!used) return n;
  }
  return -1;
}

int CreatePlayerCar(GameSession* session, int slotIndex) {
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
  if (!session) {
    delete car;  // nothing to race in
    return 0;
  }
  if (!ownSetup && car->Setup) slot.Choice.Setup = *car->Setup;
  if (!ownColours && car->Colours) slot.Choice.Colours = *car->Colours;
  // The session's replay flag is set by the race start that follows.
  const int replaying = GameState == 3 || IsReplayPlayback();
  car->RemoteCar = slot.Info.Kind == PlayerInfo::RemoteHuman || slot.Info.Kind == PlayerInfo::RemoteAI ||
                  (replaying && OnlineSession);
  car->SetFuelPercent(slot.Info.Strategy[0] ? slot.Info.Strategy[0] : 100);
  slot.Car = car;
  if (slot.Info.Kind == PlayerInfo::LocalAI && !replaying) slot.Driver = CreateAIDriver(slot.Info.Name, car, race->SkillLevel);
  race->LinkCarsToChoices();
  if (!replaying && slot.Info.Kind == PlayerInfo::LocalHuman) RunScript(car->CarCode);
  UpdateCarPathMode(slotIndex);
  return 1;
}

void StartRace(GameSession* session, int replay, int join, int joinOffset) {
  // 1-2. Sound, votes, effects.
  CarSoundScene::Reset();  // stops the stream
  CarSoundScene::Init();
  ClearParticles();
  ClearSkidMarks();
  Race* race = CurrentRace;
  if (race) race->FinishAnnounced = 0;
  RaceRunning = 0;
  CancelVotes();
  if (!session) return;
  // 4-5. The session's state and both control records at rest.
  session->ReplayHalted = 0;
  session->NoticeTime = 0;
  session->DriveTime = 0.0f;
  Movara::Output.LastSent = Dialix::Output.LastSent = 0;
  session->Controls.Clear();
  session->PendingControls.Clear();
  if (OnlineMode != ONLINE_NONE && !join) RaceStartNetTime = NetStepClock;
  session->ReplayPlayback = (uint8_t)(replay ? 1 : 0);
  session->LocalCar = session->ViewedCar = nullptr;
  session->Physics.Clear();
  if (!race) return;
  race->Reset(join);
  // 6-7. The step counter, the world's values and the start delay.
  // A join without a known offset keeps the counter the host told.
  if (!join || joinOffset) race->StepCounter = (uint32_t)joinOffset;
  if (replay) {
    WorldRandom = (uint16_t)race->WorldSeed;  // the wind as it was recorded
  } else {
    race->WorldSeed = WorldRandom;
    if (const World* world = CurrentWorld) {
      race->Configuration = world->ConfigIndex;
      race->Reversed = world->Reversed;
      race->Weather = world->LightSchemeIndex;
    }
    // A lesson of one player keeps its own delay; a join keeps the host's.
    if (!join && !(LessonState && race->SlotCount <= 1)) race->StartDelay = (uint8_t)(race->SlotCount / 2 + 6);
  }
  // 8. Start lights and wind.
  if (CurrentWorld) CurrentWorld->InitWind(race->RaceLength, race->StartDelay, race->Wind, OnlineMode != 0);
  // 10. The layout's route times the laps when it has one.
  CheckLayoutRoute(1);
  // 11. Every slot to its start place; the viewed car by kind.
  int viewedRank = 4;
  int viewMode = 2;
  for (int i = 0; i < race->SlotCount; ++i) {
    RacePlayer& slot = race->Slots[i];
    if (!join) slot.GridNumber = i;
    Car* car = CarInSlot(*race, i);
    if (!car) continue;
    PlaceCarOnGrid(session, i, IsOnlineQualifying(*race) && WorldHasPitLane(), join);
    car->Inputs.Clear();
    car->StartRaceTiming();
    if (AIDriver* driver = slot.Driver) driver->DrivenCar = car, driver->Reset();
    const int rank = ViewRank(slot.Info.Kind);
    if (rank < viewedRank) {
      viewedRank = rank;
      session->ViewedCar = car;
      if (rank == 0) {
        session->LocalCar = car;
        if (!replay) viewMode = InCarViewMode();
      }
    }
  }
  // 12. The replay of the race is recorded.
  if (OnlineMode == ONLINE_NONE && Config::SPRAutoSave && !replay) StartSPRRecording();
  // 13-14. The view and the physics list.
  if (!session->ReplayRestarting) {
    // The view's backdrop follows the view it leaves, so ViewMode is set by it.
    SetViewMode(viewMode);
  }
  // 14. The movable objects back at their places, then the cars.
  SetCurrentPhysicsList(&session->Physics);
  if (CurrentWorld) CurrentWorld->RebuildGrid();
  session->Physics.AddRaceCars();
  // A new race (not a replay) forgets the hot-lap bests.
  if (!replay) race->ClearHotLapBest();
  // 18. The menu picture covers the session until it has run a while
  // (the frame pops it after 50 steps, 200 online).
  if (TopBackdropMode() != 1 && !session->BackdropPushed) {
    PushBackdropMode(1);
    session->BackdropPushed = 1;
    session->StepCount = 0;
  }
  // The first look for downloaded skins: soon after a join, later after a start.
  session->NextSkinCheck = GameTime + (join ? 4000u : 12000u);
  Tessel::SendRaceStart();
}

int AddCarToRunningRace(int slotIndex) {
  GameSession* session = TheSession;
  Race* race = CurrentRace;
  if (!session || !race || slotIndex < 0 || slotIndex >= race->SlotCount) return 0;
  RacePlayer& slot = race->Slots[slotIndex];
  AddingCarToRace = 1;
  const int created = CreatePlayerCar(session, slotIndex);
  AddingCarToRace = 0;
  Car* car = CarInSlot(*race, slotIndex);
  if (!created || !car) return 0;
  slot.GridNumber = NextFreeGridNumber(*race, slotIndex);
  if (slot.GridNumber < 0) {
    // Every start place is taken: the player watches.
    AddMessageFormat("No free start place: %.24s^8 spectates", slot.Info.Name);
    slot.DeleteCar();
    slot.Info.Flags |= 0x100;
    return 0;
  }
  slot.Info.Flags &= (uint16_t)~0x100u;
  PlaceCarOnGrid(session, slotIndex, WorldHasPitLane() && !race->TimedRouteActive, 0);
  session->Physics.Add(car);
  if (slot.Info.Kind == PlayerInfo::LocalHuman) {
    session->LocalCar = session->ViewedCar = car;
    SetViewMode(InCarViewMode());
  } else if (!session->ViewedCar) {
    session->ViewedCar = car;
  }
  if (race->TimedRouteActive) {
    car->LapStartStep = (int32_t)race->StepCounter;
    car->RaceStartStep = (int32_t)race->StepCounter + race->StartDelay * 100;
    car->StepCount = (int32_t)race->StepCounter;
  }
  if (car->TimingState < 2 && WorldSpeedLimit() < 255 && car->HasPitLimiter()) car->PitLimiter = 1;
  return 1;
}

void RemoveCarFromGame(int slotIndex) {
  Race* race = CurrentRace;
  if (!race || slotIndex < 0 || slotIndex >= race->SlotCount) return;
  RacePlayer& slot = race->Slots[slotIndex];
  RigidBody* body = slot.Car;
  if (!body) return;
  slot.Car = nullptr;
  if (GameSession* session = TheSession) {
    if (session->LocalCar == body) session->LocalCar = nullptr;
    if (session->ViewedCar == body) session->ViewedCar = session->LocalCar;
    if (!session->ViewedCar) {
      SetViewMode(2);
      ChooseViewedCar(session, 0);
    }
    session->Physics.Remove(body);
    for (int i = 0; i < NearCarCount; ++i)
      if (NearCars[i].Vehicle == body) NearCars[i].Vehicle = nullptr;
  }
  if (CurrentPhysicsList) CurrentPhysicsList->Remove(body);
  // The order is recounted so that it never names a car that has gone.
  race->UpdateOrder();
  race->ExtendConfirmTime();
  delete body;
  race->LinkCarsToChoices();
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
