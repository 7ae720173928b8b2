/*
 * Builds a session on a loaded venue and takes it down again. OnTheVenue is handed only the race,
 * so the constructor's arguments reach it through the file-wide Pending variables, which must be
 * set before the SessionScreen is made.
 */
#include "test_support/venue_session.h"

#include <cstdio>

#include "physics/car_tables.h"
#include "platform/paths.h"
#include "race/game_session.h"
#include "race/race.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

World* PendingVenue;
const char* PendingCar;
int PendingHuman;

// Before the session is made: the venue is the world, slot 0 the chosen car
// and driver kind.
void OnTheVenue(Race& race) {
  CurrentWorld = PendingVenue;
  const int index = FindCarCode(PendingCar);
  if (index >= 0) snprintf(race.Slots[0].Choice.CarName, sizeof race.Slots[0].Choice.CarName, "%s", CarTable[index].Name);
  if (PendingHuman) race.Slots[0].Info.Kind = PlayerInfo::LocalHuman;
}

}  // namespace

VenueSession::VenueSession(const char* carCode, int human) {
  Venue = LoadGameVenue("Gravenmoor", 1, 0, 0);
  // The old folder's name stays empty here, which tells the destructor to leave the program folder
  // as it is.
  if (!Venue) return;
  oldFolder_ = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  PendingVenue = Venue.get();
  PendingCar = carCode;
  PendingHuman = human;
  Rig.reset(new SessionScreen(1, 0, -1, 0, 0, OnTheVenue));
  if (Car* car = Driven()) car->CarEngine.Start();
}

VenueSession::~VenueSession() {
  // The session ends before its world is freed, and CurrentWorld is cleared in between so that it
  // does not point at a deleted venue.
  Rig.reset();
  if (CurrentWorld == Venue.get()) CurrentWorld = nullptr;
  Venue.reset();
  if (!oldFolder_.empty()) SetProgramFolder(oldFolder_);
}

void VenueSession::Frames(int count, int ms) {
  for (int i = 0; i < count && Rig && TheSession; ++i) Rig->Frame(ms);
}
