/*
 * Runs the race setup screen from creation to closing. Offline, creation starts a session of one
 * connection with a new Race, filled from the saved race file when the world is loaded; online it
 * leaves the existing race alone. In each frame Update runs the session or the lobby, which
 * handles the packets due, and then the screen or its child. When a world load ends the ready
 * flags are cleared, and StartRace waits until they are set again before it creates the session.
 * Closing saves an ordinary offline race and deletes it.
 */
#include "screens/setup_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/text_commands.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/join_request.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "physics/car_player_choice.h"
#include "physics/car_tables.h"
#include "race/game_keys.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/race_config.h"
#include "screens/garage_screen.h"
#include "screens/intro_screen.h"
#include "screens/options_screen.h"
#include "screens/setup_requests.h"
#include "screens/track_screen.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/world.h"

SetupScreen* TheSetupScreen = nullptr;
int HotLapFlag = 0;
int GameReady = 0;
int LayoutTransferState = 0;
static int SessionSeed = 0;

// Every car of the car table may be driven offline.
static const uint32_t AllCarsMask = (1u << 19) - 1;

// The configuration and direction clamped to what the world offers, its
// light scheme applied.
static void ClampToWorld(const World& world) {
  if (Config::ConfigIndex <= 0) Config::ConfigIndex = 1;
  if (world.ConfigCount > 0 && Config::ConfigIndex > world.ConfigCount) Config::ConfigIndex = world.ConfigCount;
  Config::Flip = Config::Flip ? 1 : 0;
  if (Config::Lighting < 0 || Config::Lighting >= world.LightSchemeCount) Config::Lighting = 0;
}

// A world whose load failed may still be allocated, so a non-null CurrentWorld does not yet mean a
// usable track.
static int WorldReady() { return CurrentWorld && !CurrentWorld->IsLoading() && !CurrentWorld->LoadFailed; }

// The race takes the track and its options from the settings.
static void CopyTrackIntoRace(Race& race) {
  snprintf(race.Track, sizeof race.Track, "%s", Config::MapName);
  race.Configuration = Config::ConfigIndex;
  race.Reversed = Config::Flip;
  race.Weather = Config::Lighting;
}

// The track-loaded step: every ready flag cleared, then (layouts are not
// offered yet) packet 23 queued and the block sent at once.
static void SendLayoutOrTrackLoaded() {
  for (int i = 0; i < ConnectionCount; ++i) Connections[i].Ready = 0;
  // Update sends again as long as this is 1, so the reset makes one finished load give one packet.
  LayoutTransferState = 0;
  const uint8_t loaded[4] = {23, 0, 0, 0};
  QueueGamePacket(loaded, 4);
  SendGameBlock(1);
}

// CurrentWorld is used without a test, so this may run only while WorldReady() holds. A race that
// was read carries its values over to Config and the host settings.
static void LoadRaceFile(Race& race) {
  ClampToWorld(*CurrentWorld);
  char failure[96];
  if (!ReadRaceConfig(&race, RaceConfigPath, nullptr, failure, sizeof failure)) {
    // The defaults stand: three laps on a circuit, the local player alone.
    race.DeleteCars();
    race.SlotCount = 0;
    race.SelectedPlayer = -1;
    if (!HotLapFlag && CurrentWorld->InfoPath) HostRaceLength = 3;
    race.LoadedFromFile = 0;
    return;
  }
  race.LoadedFromFile = 1;
  for (int i = 0; i < race.SlotCount; ++i) {
    const RacePlayer& slot = race.Slots[i];
    if (slot.Info.Kind != PlayerInfo::LocalHuman) continue;
    snprintf(Config::SelectedCar, sizeof Config::SelectedCar, "%.31s", slot.Choice.CarName);
    Config::StrategyValues.FuelStart = slot.Info.Strategy[0];
    Config::StrategyValues.FuelPit = slot.Info.Strategy[1];
    Config::StrategyValues.TyreLimit = slot.Info.Strategy[2];
    Config::StrategyValues.Strategy = slot.Info.Strategy[3];
  }
  // The light scheme comes from the loaded world, not from the file: race.Weather is replaced here
  // and then copied to Config::Lighting below.
  race.Weather = CurrentWorld->LightSchemeIndex;
  GameReady = 1;
  HostQualifyMinutes = race.QualifyingLength;
  HostRaceLength = race.RaceLength;
  HostWind = race.Wind;
  Config::ConfigIndex = race.Configuration;
  Config::Flip = race.Reversed;
  Config::Lighting = race.Weather;
}

Screen* SetupScreen::Create(Screen* parent) {
  SetupScreen* s = (SetupScreen*)calloc(1, sizeof(SetupScreen));
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, HandleEvent, "setup", 1);
  s->PreviewCar = nullptr;
  s->PreviewLight = 50062;
  s->PreviewLightBeside = 0xe000;
  SessionSeed = StepFrameRandom();
  SetCurrentScreen(&s->Head);
  TheSetupScreen = s;
  s->OpenedOnline = OnlineMode != ONLINE_NONE;
  GameReady = 0;
  LayoutTransferState = 0;
  if (!s->OpenedOnline) {
    AllowedCarMask = AllCarsMask;
    InitGameSession(1, 0);
    Connections[0].UCID = 1;
    std::memcpy(Connections[0].Name, Config::PlyName, sizeof Config::PlyName);
    delete CurrentRace;
    CurrentRace = new Race;
    Race& race = *CurrentRace;
    race.WorldSeed = SessionSeed;
    if (WorldReady()) LoadRaceFile(race);
    // Hot lapping still reads the file for the own car and strategy, then drops its players so
    // that the grid starts empty.
    if (HotLapFlag) {
      race.DeleteCars();
      race.SlotCount = 0;
      race.SelectedPlayer = -1;
    }
    // A race from the file brings its own players. The local player asks to join here when there
    // is no such race, no world, or hot-lap mode has emptied the grid.
    if ((!race.LoadedFromFile || HotLapFlag || !CurrentWorld) && CarAllowed(Config::SelectedCar)) SendJoinRequest();
    CopyTrackIntoRace(race);
    if (HotLapFlag) {
      // StartRace copies the host values into the race, so zeroing the race alone would not last.
      HostQualifyMinutes = HostRaceLength = HostWind = 0;
      race.QualifyingLength = race.RaceLength = race.Wind = 0;
    }
    race.HotLapMode = HotLapFlag;
  }
  InstallSetupPacketHandlers();
  s->RefreshPreview = 1;
  // Update announces a load that ends while the screen runs; a world that was loaded beforehand
  // gets its packet here.
  if (WorldReady()) SendLayoutOrTrackLoaded();
  return &s->Head;
}

int SetupScreen::IsTopScreen() { return TheSetupScreen && !TheSetupScreen->Head.Child; }

int SetupScreen::CanTakeCommands() { return IsTopScreen() && !TheSession; }


void SetupScreen::OpenGarage() {
  if (!TheSetupScreen) return;
  ResetPreview();
  if (!TheSetupScreen->Head.Child)
    Screen::SetChild(&TheSetupScreen->Head, GarageScreen::Create(&TheSetupScreen->Head, 0));
}

// A missing, failed or differently named world is loaded anew, and the result is 1 even if that
// load could not start. A running load is left to finish, even for another track, and a later call
// then sees the mismatch. When just the options differ, the world is reconfigured without a load.
int SetupScreen::UpdateTrack() {
  if (!CurrentWorld || strcasecmp(CurrentWorld->TrackName, Config::MapName) || CurrentWorld->LoadFailed) {
    if (CurrentWorld && CurrentWorld->IsLoading()) return 0;
    GameReady = 0;
    LoadSelectedTrack();
    return 1;
  }
  if (CurrentWorld->IsLoading()) return 0;
  ClampToWorld(*CurrentWorld);
  if (Config::ConfigIndex == CurrentWorld->ConfigIndex && Config::Flip == CurrentWorld->Reversed &&
      Config::Lighting == CurrentWorld->LightSchemeIndex)
    return 0;
  CurrentWorld->SetConfig(Config::ConfigIndex, Config::Flip);
  CurrentWorld->LightSchemeIndex = Config::Lighting;
  // The settings take back what the world settled on. Otherwise a value that SetConfig did not
  // accept would differ again at the next call and be applied over and over.
  Config::ConfigIndex = CurrentWorld->ConfigIndex;
  Config::Flip = CurrentWorld->Reversed;
  Config::Lighting = CurrentWorld->LightSchemeIndex;
  return 1;
}

// The result -1 also covers a missing race, an empty grid, a session already running and one that
// could not be created, so it does not prove that a race began.
int SetupScreen::StartRace() {
  Race* race = CurrentRace;
  if (!race || race->SlotCount <= 0 || TheSession || !TheSetupScreen) return -1;
  for (int i = 0; i < race->SlotCount; ++i) {
    // Players of one connection share its Ready flag, so an owner of three slots sets it once. An
    // index at or above ConnectionCount is not waited for.
    const int conn = race->Slots[i].Info.Connection;
    if (conn < ConnectionCount && !Connections[conn].Ready) return i;
  }
  race->SessionState = 1;
  if (!CurrentWorld) return -1;
  race->SkillLevel = (uint8_t)Config::SkillLevel;
  race->QualifyingLength = (uint8_t)HostQualifyMinutes;
  race->RaceLength = (uint8_t)HostRaceLength;
  race->Wind = (uint8_t)HostWind;
  race->HotLapOption = (uint8_t)HotLapFlag;
  race->HotLapMode = HotLapFlag;
  CopyTrackIntoRace(*race);
  // The loaded world's values replace the three just copied from the settings, so the race
  // describes the track as it stands; its name still comes from Config.
  race->Configuration = CurrentWorld->ConfigIndex;
  race->Reversed = CurrentWorld->Reversed;
  race->Weather = CurrentWorld->LightSchemeIndex;
  ResetPreview();
  // Set before the session is created and put back to 1 on failure, because Update runs the lobby
  // only in state 1.
  GameState = 2;
  if (!CreateGameSession(&TheSetupScreen->Head, 0, 0)) {
    GameState = 1;
    race->SessionState = 0;
    return -1;
  }
  TheSetupScreen->SessionSeen = 1;
  return -1;
}

// The lobby's share of the frame: the network clock, the block, the steps
// due and the join packets of the local players still without one.
static void RunLobby() {
  UpdateNetTime();
  // The signed difference survives a wrap of the 32-bit clock: block time 0xFFFFFFF0 against net
  // time 0x10 gives -32, so the block is due.
  if ((int32_t)(GameBlock.Time - NetTime) < 0) SendGameBlock(1);
  // Catches up on the steps due while staying NetDelay behind the clock: with net time 1000 and
  // delay 100 it runs while the step clock is below 900. TheSession is tested on each pass, so the
  // stepping stops once a session exists.
  while (!TheSession && (int32_t)(NetStepClock - (NetTime - (uint32_t)NetDelay)) < 0 && AllConnsStarted()) {
    ProcessIncoming();
    Race* race = CurrentRace;
    for (int i = 0; race && i < race->SlotCount; ++i) {
      RacePlayer& slot = race->Slots[i];
      const int kind = slot.Info.Kind;
      if (slot.JoinSent || slot.Car || slot.Info.Connection != OwnConnIndex) continue;
      if (kind != PlayerInfo::LocalHuman && kind != PlayerInfo::LocalAI) continue;
      slot.SendJoin(kind == PlayerInfo::LocalAI ? AINameIndex(slot.Info.Name) : 0);
    }
  }
}

// The order matters: a running session gets one last frame with Running cleared while the race
// still exists, and TheSetupScreen is emptied before the race is deleted.
static void CloseSetupScreen(SetupScreen* s) {
  if (TheSession) {
    TheSession->Running = 0;
    GameFrame(TheSession);
  }
  HotLapFlag = 0;
  TheSetupScreen = nullptr;
  delete s->PreviewCar;
  s->PreviewCar = nullptr;
  if (Race* race = CurrentRace) {
    race->Configuration = CurrentWorld ? CurrentWorld->ConfigIndex : 0;
    race->Reversed = CurrentWorld ? CurrentWorld->Reversed : 0;
    race->Weather = CurrentWorld ? CurrentWorld->LightSchemeIndex : 0;
    race->HotLapOption = 0;
    // Online and hot-lap races are not written, so the saved offline race outlives them.
    // HotLapFlag is already 0 by now, hence the test of the race's own HotLapMode.
    if (!s->OpenedOnline && !race->HotLapMode) WriteRaceConfig(race, RaceConfigPath, nullptr);
    delete race;
    CurrentRace = nullptr;
  }
  InitGameSession(0, 0);
  if (CurrentWorld) CurrentWorld->RemoveAddedObjects();
}

Screen* SetupScreen::Update(Screen* screen) {
  SetupScreen* s = (SetupScreen*)screen;
  if (!screen->Alive) {
    CloseSetupScreen(s);
    free(s);
    return nullptr;
  }
  if (ExitState != 0 && !screen->Child) {
    // The program is closing: the race stops, the screen closes.
    if (TheSession) StopGameSimulation();
    Screen::Close(screen);
  }
  if (!TheSession && GameState == 1) RunLobby();
  if (TheSession) GameFrame(TheSession);
  // Tested again because GameFrame may have ended the session; the setup screen then returns in
  // the same frame.
  if (!TheSession) {
    if (s->SessionSeen) {
      // Back from the race: every connection sets ready again for the next.
      s->SessionSeen = 0;
      for (int i = 0; i < ConnectionCount; ++i) Connections[i].Ready = 0;
      if (CurrentRace) CurrentRace->SessionState = 0;
    }
    if (s->ChildOpen || screen->Child) {
      Screen::RunChild(screen);
      if (!screen->Child) s->ChildOpen = 0;
    } else if (!NoRenderFlag) {
      DrawSetupScreen(s);
      UpdatePreviewCar(s);
      DrawSetupPreview(s, -0.095f, 0.66f);
    }
  }
  // World loading, then (single player and host) the track-loaded step.
  // The race waits for the rebuild too: it applies the light scheme.
  if (!TheSession && CurrentWorld && CurrentWorld->LoadState != World::WL_DONE) {
    StepWorldLoad();
    // StepWorldLoad may have dropped the world, which leaves nothing to announce. Otherwise the 1
    // makes the test below send the packet in this same frame, except on a guest.
    if (!CurrentWorld || CurrentWorld->LoadState == World::WL_DONE) LayoutTransferState = CurrentWorld ? 1 : 0;
  }
  if (!TheSession && OnlineMode != ONLINE_GUEST && LayoutTransferState == 1) SendLayoutOrTrackLoaded();
  return screen;
}

void SetupScreen::OnButton(Screen* owner, intptr_t, intptr_t value) {
  SetupScreen* s = (SetupScreen*)owner;
  switch (value) {
    case 0:
    case 1: Screen::Close(owner); break;
    case 2: RequestGarage(); break;
    case 3:
      if (Screen* track = TrackScreen::Create(owner)) Screen::SetChild(owner, track);
      break;
    case 4:
      Config::Options = OPTIONS_PLAYER;
      Screen::SetChild(owner, OptionsScreen::Create(owner, 0));
      break;
    default: break;
  }
  (void)s;
}

void SetupScreen::JoinRace() { RequestJoinRace(); }

// Queues a removal for each human player of the own connection and leaves its computer drivers in
// the race. The loop can walk the slots freely, since the players go later, when the packets are
// handled.
void SetupScreen::Spectate() {
  const Race* race = CurrentRace;
  for (int i = 0; race && i < race->SlotCount; ++i) {
    const PlayerInfo& p = race->Slots[i].Info;
    if (p.Kind != PlayerInfo::LocalHuman || p.Connection != OwnConnIndex) continue;
    const uint8_t remove[4] = {11, 0, p.PlayerId, 0};
    QueueGamePacket(remove, 4);
  }
}

void SetupScreen::HandleEvent(Screen* screen, int kind, void* event) {
  SetupScreen* s = (SetupScreen*)screen;
  if (TheSession) {
    GameKeyHandler(TheSession, kind, event);
    return;
  }
  if (kind == INPUT_MOUSE) {
    HandleElementMouse(screen, (MouseEvent*)event);
    return;
  }
  if (kind != INPUT_KEY) return;
  switch (*(int*)event) {
    case 13:
      if (s->EnterAction == 1) RequestJoinRace();
      else if (s->EnterAction == 2) RequestReady(1);
      else if (s->EnterAction == 3) RequestReady(0);
      break;
    case 'H': ShowMessageHistory = !ShowMessageHistory; break;
    case 27: Screen::SetChild(screen, OptionsScreen::Create(screen, 0)); break;
    case 'O':
      if (ShiftHeld) Screen::SetChild(screen, OptionsScreen::Create(screen, 0));
      break;
    case 'Q':
    case 'X': OnButton(screen, 0, 1); break;
    case 'T':
      OpenCommandEntry(screen, nullptr);
      s->ChildOpen = 1;
      break;
    case 111:
    case 191:
      OpenCommandEntry(screen, "/");
      s->ChildOpen = 1;
      break;
    default: break;
  }
}
