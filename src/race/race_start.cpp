// Putting the race's cars on the grid: the slots' cars, the controls at
// rest, the local and the viewed car and the physics list.
#include <cstdio>
#include <cstring>

#include "frame/constants.h"
#include "frame/fixed_point.h"
#include "graphics/particles.h"
#include "graphics/skid_marks.h"
#include "net/game_blocks.h"
#include "physics/car_tables.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/votes.h"
#include "sound/car_sound_scene.h"
#include "ui/message_lines.h"

namespace {

int IsZero(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return 0;
  return 1;
}

// Slot i's start position; without grid places from the track the cars
// stand in pairs 8 m apart, 4 m across.
void PlaceOnGrid(Race& race, int i, Car& car) {
  const int32_t* at = race.StartPositions[i];
  if (!IsZero(at, sizeof race.StartPositions[i])) {
    car.Position = FixedVec{at[0], at[1], at[2]};
  } else {
    car.Position = FixedVec{FloatToFixed(4.0f * (float)(i % 2)), FloatToFixed(-8.0f * (float)(i / 2)), FloatToFixed(1.0f)};
  }
  car.PlaceAt(0.0f, 0, 0);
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
  if (!joinTime) {
    race->StepCounter = 0;
    RaceStartNetTime = NetTime;
  }
  for (int i = 0; i < race->SlotCount; ++i) {
    Car* car = CarInSlot(*race, i);
    if (!car) continue;
    PlaceOnGrid(*race, i, *car);
    car->Inputs.Clear();
    car->StartRaceTiming();
    if (!session->LocalCar && race->Slots[i].Info.Kind == PlayerInfo::LocalHuman) session->LocalCar = car;
  }
  session->ViewedCar = session->LocalCar;
  for (int i = 0; !session->ViewedCar && i < race->SlotCount; ++i) session->ViewedCar = CarInSlot(*race, i);
  SetCurrentPhysicsList(&session->Physics);
  session->Physics.AddRaceCars();
  race->UpdateOrder();
}
