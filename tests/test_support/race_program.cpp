#include "test_support/race_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "frame/globals.h"
#include "frame/screen.h"
#include "graphics/backdrop_stack.h"
#include "graphics/screenshot.h"
#include "graphics/view.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car_tables.h"
#include "race/game_keys.h"
#include "race/game_session.h"
#include "race/race.h"
#include "screens/entry_screen.h"
#include "test_support/gl_drivers.h"
#include "test_support/leak_check.h"
#include "test_support/session_screen.h"
#include "world/world.h"


namespace {

Screen* RaceFrame(Screen* screen) {
  if (!TheSession) return screen->Parent ? screen->Parent : screen;
  GameFrame(TheSession);
  return screen;
}

// Keys go to the session, as the race setup screen hands them on.
void RaceInput(Screen* screen, int kind, void* event) {
  if (kind == INPUT_KEY && TheSession) GameKeyHandler(TheSession, kind, event);
  else DefaultScreenInput(screen, kind, event);
}

}  // namespace

RaceProgram::RaceProgram() = default;

RaceProgram::~RaceProgram() {
  // The race's drawing makes Mesa keep allocations for the process's life:
  // held loaded, the leak check knows them by their library.
  KeepGlDriversLoaded();
  if (TheSession) {
    TheSession->Running = 0;
    GameFrame(TheSession);
  }
  if (CurrentRace == Record) {
    delete Record;
    CurrentRace = nullptr;
  }
  OnlineMode = ONLINE_NONE;
  GamePaused = 0;
  InitGameSession(0, 0);
  if (Program.Top == &Head) Program.Top = Head.Parent;
}

int RaceProgram::Start(int cars, const std::string& settings) {
  Program.Folder.Write("cfg.txt", "KVO First Run 0\nMap Name Gravenmoor\n" + settings);
  // A system library the start-up loads and lets go again keeps a block
  // the leak check can no longer name; the race after it is checked.
  __lsan_disable();
  const int started = Program.Start();
  __lsan_enable();
  if (!started) {
    Why = "no generated data or no display: " + Program.Log();
    return 0;
  }
  for (int i = 0; i < 400 && Program.Top; ++i) {
    if (TheEntryScreen && Program.Top == &TheEntryScreen->Head && CurrentWorld && !CurrentWorld->IsLoading()) break;
    Program.Frames(1, 20);
  }
  if (!CurrentWorld || CurrentWorld->IsLoading() || !TheEntryScreen) {
    Why = "the intro did not load Gravenmoor: " + Program.Log();
    return 0;
  }
  // The rebuild of the world's meshes runs on to its end, as the race
  // setup screen waits for it.
  for (int i = 0; i < 100000 && CurrentWorld->LoadState != World::WL_DONE; ++i) CurrentWorld->LoadStep();
  OnlineMode = cars > Race::OfflinePlayers ? ONLINE_HOST : ONLINE_NONE;
  InitGameSession(1, 0);
  Record = new Race;
  CurrentRace = Record;
  Record->RaceLength = 5;
  Record->Configuration = 1;
  AddComputerSlots(Record, cars);
  Screen::Init(&Head, Program.Top, RaceFrame, RaceInput, "race", 1);
  GameState = 2;
  if (!CreateGameSession(&Head, 0, 0)) {
    Why = "no session";
    return 0;
  }
  Program.Top = &Head;
  SetCurrentScreen(&Head);
  return 1;
}

void RaceProgram::Frames(int count, int ms) {
  for (int i = 0; i < count; ++i) {
    Program.Frames(1, ms);
    }
}

int RaceProgram::Pixels() { return ReadBackBufferPixels(&Shot, &Width, &Height) && Width > 0 && Height > 0; }

uint32_t RaceProgram::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
  return Shot[(size_t)y * (size_t)Width + (size_t)x];
}

int RaceProgram::Project(int32_t x, int32_t y, int32_t z, int* px, int* py) const {
  float sx = 0, sy = 0;
  if (!ProjectToScreen(FixedVec{x, y, z}, &sx, &sy)) return 0;
  *px = (int)((sx + 1.0f) * 0.5f * (float)Width);
  *py = (int)((sy + 1.0f) * 0.5f * (float)Height);
  return 1;
}

void RaceProgram::Save(const char* name) {
  Program.SaveBackBuffer(Program.Folder.Path() + "/" + name);
  if (const char* dir = getenv("KIVORA_PICTURES")) Program.SaveBackBuffer(std::string(dir) + "/" + name);
}

Car* RaceProgram::CarAt(int slot) const { return Record ? CarInSlot(*Record, slot) : nullptr; }
