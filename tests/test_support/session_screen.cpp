/*
 * Plays a race session without the front end, with scripted drivers in place of the computer's
 * own. The constructor fills a race record, creates the session from it and hooks DriveScript into
 * each slot that got a car. Frame then moves the game time and runs the screen's frame function,
 * which passes control to the session while one exists. Inputs depend on the step number and not
 * on frame times, which lets StateHash be compared between runs that reached the same step.
 */
#include "test_support/session_screen.h"

#include <cstdio>
#include <cstring>

#include "frame/globals.h"
#include "graphics/backdrop_stack.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car_tables.h"
#include "race/game_session.h"
#include "race/race.h"

const std::vector<ScriptStretch> WeaveScript = {
    {0, 0.0f, 0.0f, 0.0f, 0, 0},     {50, 0.7f, 0.0f, 0.0f, 1, 0},    {600, 0.4f, 0.0f, 0.5f, 0, 0},
    {1100, 0.5f, 0.0f, -0.6f, 0, 0}, {1700, 0.0f, 0.6f, 0.2f, 0, 0},  {2100, 0.6f, 0.0f, 0.4f, 0, 0},
    {2600, 0.3f, 0.0f, -0.3f, 0, 0}};

namespace {

void DriveScript(AIDriver* driver, Car* car, uint32_t step) {
  const SessionScreen& screen = *static_cast<const SessionScreen*>(driver->Context);
  uint32_t slot = 0;
  while ((int)slot < screen.Record->SlotCount && screen.Record->Slots[slot].Driver != driver) ++slot;
  // Slot 3 with a stagger of 7 runs 21 steps late: its stretch from step 50 starts at step 71.
  const uint32_t offset = slot * screen.Stagger;
  const ScriptStretch* now = nullptr;
  // The last match wins, so the script must be sorted by FromStep. Before the first stretch
  // begins, the inputs are left alone.
  for (const ScriptStretch& s : screen.Script)
    if (s.FromStep + offset <= step) now = &s;
  if (!now) return;
  // A shift is passed on for the one step where the stretch starts; held longer, it would be a
  // repeated press.
  const int first = now->FromStep + offset == step;
  CarDrive::SetInputs(*car, now->Throttle, now->Brake, now->Steer, first && now->ShiftUp, first && now->ShiftDown);
}

Screen* SessionFrame(Screen* screen) {
  if (TheSession) GameFrame(TheSession);
  return screen;
}

}  // namespace

void AddComputerSlots(Race* race, int cars, int unknownAt) {
  for (int i = 0; i < cars; ++i) {
    PlayerInfo p{};
    snprintf(p.Name, sizeof p.Name, "Car%d", i);
    p.Kind = PlayerInfo::LocalAI;
    p.PlayerId = (uint8_t)(i + 1);
    RacePlayer* slot = race->AddPlayer(p);
    if (!slot) continue;
    snprintf(slot->Choice.CarName, sizeof slot->Choice.CarName, "%s", i == unknownAt ? "NOCAR" : CarTable[i % 3].Name);
  }
}

SessionScreen::SessionScreen(int cars, int online, int unknownAt, int origin, int joinTime, void (*prepare)(Race&)) {
  ClearBackdropStack();
  // The menus' base backdrop only, as the setup screen leaves it: the race
  // start covers the session's first steps with the menu picture itself.
  GameTime = 10000;
  OnlineMode = online ? ONLINE_HOST : ONLINE_NONE;
  InitGameSession(1, 0);
  Record = new Race;
  CurrentRace = Record;
  Record->RaceLength = 0;
  AddComputerSlots(Record, cars, unknownAt);
  Screen::Init(&Top, nullptr, SessionFrame, nullptr, "race", 0);
  GameState = 2;
  if (prepare) prepare(*Record);
  Session = CreateGameSession(&Top, origin, joinTime);
  for (int i = 0; i < Record->SlotCount; ++i) {
    Car* car = CarInSlot(*Record, i);
    // A slot may have no car, for instance when its car name is unknown.
    if (!car) continue;
    car->AutoGears = car->AutoClutch = 1;
    car->AutoCut = car->AutoBlip = 1;
    car->CarEngine.Start();
    // The slot's computer driver (the slot owns it) follows the script.
    AIDriver*& driver = Record->Slots[i].Driver;
    // `driver` is a reference to the slot's pointer, so a new driver is stored in the slot at
    // once.
    if (!driver) driver = new AIDriver;
    driver->Drive = DriveScript;
    driver->Context = this;
  }
}

SessionScreen::~SessionScreen() {
  if (TheSession) {
    // The stopped session gets one last frame while its race record still exists; the record is
    // deleted after that.
    TheSession->Running = 0;
    GameFrame(TheSession);
  }
  if (CurrentRace == Record) delete Record;  // a session of the intro or the entry screen deleted it
  // Drive is a member and is destroyed after this body, so its record is still valid here.
  CurrentRace = &Drive.Scene.RaceRecord;
  OnlineMode = ONLINE_NONE;
  GamePaused = 0;
  InitGameSession(0, 0);
  ClearBackdropStack();
  GameTime = 0;
}

void SessionScreen::SetScript(std::vector<ScriptStretch> script, uint32_t stagger) {
  Script = std::move(script);
  Stagger = stagger;
}

void SessionScreen::Frame(int ms) {
  GameTime += (uint32_t)ms;
  FrameStep = FrameElapsed = ms;
  Top.Frame(&Top);
}

void SessionScreen::RunToStep(uint32_t step, const std::vector<int>& frameTimes) {
  for (size_t i = 0; TheSession && Step() < step; ++i) {
    // `frameTimes` must not be empty, as its size is the divisor, and needs a time above zero or
    // the clock stands still.
    const int ms = frameTimes[i % frameTimes.size()];
    // The game time at which the network clock reaches the step: a frame
    // that would pass it is cut to end there.
    const int64_t end = (int64_t)NetClockStart + (int64_t)step * 10;
    const int64_t now = (int64_t)GameTime;
    // A step lasts 10 ms, so ending up to 9 ms past `end` still leaves the counter on `step`. With
    // `end` at 13000 and `now` at 12990, 16 ms is kept (13006), while 25 ms would reach 13015 and
    // is cut to 10.
    Frame(now + ms > end + 9 ? (int)(end - now) : ms);
  }
}

uint32_t SessionScreen::Step() const { return Record->StepCounter; }

Car* SessionScreen::CarAt(int slot) const { return CarInSlot(*Record, slot); }

uint64_t SessionScreen::StateHash() const {
  uint64_t h = CarDrive::StateHashStart;
  // Slots without a car add nothing to the hash.
  for (int i = 0; i < Record->SlotCount; ++i)
    if (const Car* car = CarAt(i)) CarDrive::HashCarState(h, *car);
  return h;
}
