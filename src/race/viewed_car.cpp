// The car the camera, the interface and the listener follow: stepped through
// the race order, then the remaining cars in slot order (Tab, Shift+Tab).
#include "race/viewed_car.h"

#include "net/online_session.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/session_camera.h"

void GameSession::SetViewedCar(GameSession* session, Car* car) {
  session->ViewedCar = car;
  UpdateViewForCar(session);
}

void ChooseViewedCar(GameSession* session, int backwards) {
  const Race* race = CurrentRace;
  if (!race || race->SlotCount <= 0) {
    session->ViewedCar = nullptr;
    return;
  }
  Car* list[Race::MaxSlots];
  int count = 0;
  // Nulls and cars already listed are skipped, so the slot pass appends just the cars that the
  // order pass left out, behind the ordered ones.
  auto add = [&](Car* car) {
    if (!car) return;
    for (int i = 0; i < count; ++i)
      if (list[i] == car) return;
    if (count < Race::MaxSlots) list[count++] = car;
  };
  // Online qualifying lists the cars in slot order.
  const int qualifying = OnlineMode != ONLINE_NONE && race->SessionState == 2;
  // An order entry that is not below SlotCount is passed over, and when online qualifying the
  // whole pass is skipped.
  for (int i = 0; !qualifying && i < race->OrderCount && i < Race::MaxSlots; ++i)
    if (race->Order[i] < race->SlotCount) add(CarInSlot(*race, race->Order[i]));
  for (int i = 0; i < race->SlotCount; ++i) add(CarInSlot(*race, i));
  if (!count) {
    GameSession::SetViewedCar(session, nullptr);
    return;
  }
  // When the viewed car is not in the list, k stays 0 and the step counts from the first car.
  int k = 0;
  for (int i = 0; i < count; ++i)
    if (list[i] == session->ViewedCar) k = i;
  // Both directions wrap. With 3 cars, backwards from 0 gives 3 - 1 = 2 and forwards from 2 gives
  // 3 % 3 = 0; a single car is chosen again.
  const int next = backwards ? (k > 0 ? k : count) - 1 : (k + 1) % count;
  GameSession::SetViewedCar(session, list[next]);
}

void ViewPlayer(int index) {
  GameSession* s = TheSession;
  const Race* race = CurrentRace;
  if (!s || s->FreeViewActive || !race || index < 0 || index >= race->SlotCount) return;
  // An empty slot leaves the present view as it is.
  if (Car* car = CarInSlot(*race, index)) GameSession::SetViewedCar(s, car);
}

void ViewCar(Car* car) {
  if (TheSession && car) GameSession::SetViewedCar(TheSession, car);
}

int FindSlotOfViewedCar(const GameSession* session) {
  const Race* race = CurrentRace;
  if (!session || !session->ViewedCar || !race) return -1;
  for (int i = 0; i < race->SlotCount; ++i)
    if (CarInSlot(*race, i) == session->ViewedCar) return i;
  return -1;
}
