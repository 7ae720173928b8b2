/*
 * Runs the garage screen: it shows the chosen car as a preview, keeps editable copies of its setup
 * and colours, and handles saving, joining and the view switches. Create fills the copies and
 * loads the car; Update then runs each frame, reloads when Config::SelectedCar differs from the
 * loaded name, and frees everything once the screen is closed. Clicks and keys end in OnAction or
 * Switch. Config holds the choice, an index or -1 with a file name, and the Apply methods bring
 * the copies and the car in line with it. Pending edits must be saved before choice or car
 * changes.
 */
#include "screens/garage_screen.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "frame/debug_log.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "graphics/backdrop_stack.h"
#include "graphics/car_draw.h"
#include "graphics/view.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car_player_choice.h"
#include "physics/car_tables.h"
#include "platform/paths.h"
#include "race/race.h"
#include "screens/car_select_screen.h"
#include "screens/garage_view.h"
#include "screens/wheel_views.h"
#include "screens/player_profile.h"
#include "screens/setup_editor.h"
#include "sound/car_sound_scene.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/world.h"

void SaveConfig();  // win_main.cpp: the configuration, the card and interface settings and the profile

// Set by Create and cleared when Update frees the screen; the static methods without a screen
// argument treat null as no garage open.
GarageScreen* TheGarage = nullptr;
// Bit 2 set lists setups by name, clear by date. It lives outside the screen, so the order
// outlasts one visit.
int GarageFileSort = 0;

int FormatCarFilePath(char* out, int size, const char* name, const char* extension) {
  // Only a car of the table (named as the configuration names it, as the
  // race reads it) and a plain file name make a path.
  if (size > 0) out[0] = 0;
  // The output was emptied just before, so a caller that prints the path after a refusal still has
  // a valid string.
  if (FindCarName(Config::SelectedCar) < 0 || !name || !IsPlainFileName(name)) return 0;
  const int n = snprintf(out, (size_t)size, "data\\settings\\%.31s_%.63s.%s", Config::SelectedCar, name, extension);
  // snprintf returns the length it wanted to write. A path that did not fit is refused, as its cut
  // form would name a different file.
  return n > 0 && n < size;
}

// Clears all sixteen bytes, so a null source gives an empty name and a longer one is cut to
// fifteen characters.
static void CopyName16(char* to, const char* from) {
  memset(to, 0, 16);
  if (from) memcpy(to, from, strnlen(from, 15));
}

// The preview car at rest at the garage's place (no world under it).
static void DropCar(Car* car) {
  // A race's world may exist behind the garage. It is set aside while the car is placed, so the
  // car does not meet that world's ground or objects, and put back at the end.
  World* const world = CurrentWorld;
  CurrentWorld = nullptr;
  car->ResetRaceState();
  car->Position = FixedVec{0, 0, 1 << 16};
  car->PlaceAt(0.0f, 0, 0);
  // Keeps the height PlaceAt arrived at, but centres the car again.
  car->Position = FixedVec{0, 0, car->Position.z};
  CurrentWorld = world;
}

// Builds the new car completely before the old one is deleted, and returns 0 with no preview car
// when the definition can't be loaded. The edited records must be filled beforehand, since the
// load receives them.
int GarageScreen::LoadCar(GarageScreen* g, const char* name) {
  char path[64];
  snprintf(path, sizeof path, "data\\veh\\%.32s.veh", name);
  WriteDebugLog(path);
  World* const world = CurrentWorld;
  CurrentWorld = nullptr;
  Car* car = new Car;
  const PlayerProfileRecord& p = PlayerProfile::Current;
  char plate[9] = {};
  memcpy(plate, p.NumberPlate, sizeof p.NumberPlate);
  // A figure of -1 stands for no driver.
  const int ok = car->LoadDefinition(name, 0, g->DriverShown ? p.DriverFigure : -1, Config::SetupIndex,
                                     &g->EditedSetup, Config::ColoursIndex, &g->EditedColours, 0, plate, 0,
                                     p.HelmetSkin, 0);
  CurrentWorld = world;
  // Stored on failure too, so Update does not try to load the same car again in every frame.
  snprintf(g->LoadedCar, sizeof g->LoadedCar, "%.31s", name);
  delete g->PreviewCar;
  g->PreviewCar = nullptr;
  // The scroll positions belonged to the previous car's lists.
  g->FirstSetupRow = g->FirstColourRow = 0;
  if (ok) {
    g->PreviewCar = car;
    car->PreviewFlag = 1;
    // The car's own index is taken back into Config, so both agree on what was loaded.
    Config::SetupIndex = car->SetupIndex;
    // Copied before the pointer is redirected below. With a built-in setup the car keeps its own
    // entry and the edited record is just a copy.
    g->EditedSetup = *car->Setup;
    if (car->Colours) g->EditedColours = *car->Colours;
    // A personal file: the car drives and shows the edited records themselves.
    if (car->SetupIndex == -1) car->Setup = &g->EditedSetup;
    if (car->ColourIndex == -1) car->Colours = &g->EditedColours;
    DropCar(car);
    ScanFiles(g);
  } else {
    delete car;
  }
  FindColourSlots(g->PreviewCar);
  return ok;
}

void GarageScreen::RefreshCarLooks(GarageScreen* g) {
  if (!g->PreviewCar) return;
  g->PreviewCar->ChangeSkin(0);
  FindColourSlots(g->PreviewCar);
}

void GarageScreen::ApplySetupChoice(GarageScreen* g) {
  LoadPlayerCarSetup(&g->EditedSetup);
  Car* car = g->PreviewCar;
  // Create calls this before LoadCar, when no car is there yet: the edited record is filled and
  // the rest is left to the load.
  if (!car) return;
  car->SetDriverModel(g->DriverShown ? PlayerProfile::Current.DriverFigure : -1);
  // The car points at the edited record, so changes made in the editor reach it without copying.
  if (Config::SetupIndex == -1) {
    car->SetupIndex = -1;
    car->Setup = &g->EditedSetup;
  } else if (car->SetupCount > 0) {
    // Keeps the index within the car's setups: with 4 of them, 9 becomes 3 and -5 becomes 0. A car
    // without built-in setups keeps the pointer it had.
    if (Config::SetupIndex < 0) Config::SetupIndex = 0;
    if (Config::SetupIndex >= car->SetupCount) Config::SetupIndex = car->SetupCount - 1;
    car->SetupIndex = Config::SetupIndex;
    car->Setup = &car->BuiltInSetups[Config::SetupIndex].Setup;
    // The editor works on this copy, so the built-in entry itself stays as it was.
    g->EditedSetup = *car->Setup;
  }
  RefreshCarLooks(g);
  car->ApplySetup(0);
}

// Returns 0 when the colours could not be loaded, which Create uses to reset the profile's record.
// The car is updated in either case.
int GarageScreen::ApplyColourChoice(GarageScreen* g) {
  const int failed = LoadPlayerCarColours(reinterpret_cast<uint8_t*>(&g->EditedColours));
  Car* car = g->PreviewCar;
  if (car) {
    if (Config::ColoursIndex == -1) {
      car->ColourIndex = -1;
      car->Colours = &g->EditedColours;
    } else if (car->ColourCount > 0) {
      // A built-in scheme, within the schemes there are (the index comes from
      // cfg.txt and the profile file).
      if (Config::ColoursIndex < 0) Config::ColoursIndex = 0;
      if (Config::ColoursIndex >= car->ColourCount) Config::ColoursIndex = car->ColourCount - 1;
      car->ColourIndex = Config::ColoursIndex;
      g->EditedColours = car->ColourSchemes[Config::ColoursIndex];
      car->Colours = &car->ColourSchemes[Config::ColoursIndex];
    }
    RefreshCarLooks(g);
  }
  return !failed;
}

// Returns 1 also when there was nothing to save, and 0 just for a failed write. Edits of a
// built-in setup have no file and are not written. Config must still hold the car and name the
// edits belong to.
int GarageScreen::SaveSetupIfChanged(GarageScreen* g) {
  if (Config::SetupIndex != -1 || !g->SetupChanged) return 1;
  char path[96];
  if (!FormatCarFilePath(path, sizeof path, Config::SetupName, "set") ||
      !CarSetup::SaveToFile(&g->EditedSetup, path)) {
    AddErrorMessage(Text(T_3a_cdntsvst));  // the edit stays marked, so it is not lost
    return 0;
  }
  AddInfoMessage(Text(T_3a_savedset));
  g->SetupChanged = 0;
  return 1;
}

int GarageScreen::SaveColoursIfChanged(GarageScreen* g) {
  if (Config::ColoursIndex != -1 || !g->ColoursChanged) return 1;
  char path[96];
  // FormatCarFilePath leaves a valid string in path even when it refuses the name, so the message
  // below can print it.
  if (!FormatCarFilePath(path, sizeof path, Config::ColoursName, "col") || !g->EditedColours.Save(path)) {
    AddMessagePair(Text(T_3a_nocrtfil), path, &TextPalette.LightRed);  // the edit stays marked
    return 0;
  }
  AddInfoMessage(Text(T_3a_savedcol));
  g->ColoursChanged = 0;
  return 1;
}

void GarageScreen::ScanFiles(GarageScreen* g) {
  if (FindCarName(Config::SelectedCar) < 0) {  // not a car of the table: nothing to list
    g->SetupFiles.Clear();
    g->ColourFiles.Clear();
    return;
  }
  char pattern[96];
  // The 14 taken off is the length of the folder part, leaving the car name and its underscore:
  // for a car "ABC" the pattern is 18 characters long and prefix is 4.
  const int prefix = snprintf(pattern, sizeof pattern, "data\\settings\\%.32s_", Config::SelectedCar) - 14;
  const int byName = (GarageFileSort & 2) != 0;
  for (int kind = 0; kind < 2; ++kind) {
    FileList& list = kind ? g->ColourFiles : g->SetupFiles;
    snprintf(pattern, sizeof pattern, "data\\settings\\%.32s_*.%s", Config::SelectedCar, kind ? "col" : "set");
    // Setups follow the sort choice, while colours get the same flag that setups get for date
    // order.
    list.Scan(pattern, kind ? 1 : !byName, 64, nullptr, 0, nullptr);
    // Each entry keeps the part after "<car>_".
    for (int i = 0; i < list.Count; ++i) {
      FileListEntry& e = list.Entries[i];
      const size_t n = strlen(e.Name);
      // The text moves within its own buffer, hence memmove, and the extra one takes the ending
      // zero along: "ABC_wet" becomes "wet" by moving 4 bytes.
      if ((int)n >= prefix) memmove(e.Name, e.Name + prefix, n - (size_t)prefix + 1);
    }
  }
}

void GarageScreen::RefreshLists() {
  if (TheGarage) ScanFiles(TheGarage);
}

// Returns 0 only when no garage is open. A refused name still gives 1, as its message has been
// shown.
int GarageScreen::SetColourScheme(const char* name) {
  GarageScreen* g = TheGarage;
  if (!g) return 0;
  // A typed name becomes a path: only a plain file name that a selection can keep.
  if (!name || !IsPlainFileName(name) || strlen(name) > 15) {
    ShowMessage(&g->Head, Text(T_3a_namelong));
    return 1;
  }
  // Has to run before the next lines replace the name its path is built from.
  SaveColoursIfChanged(g);
  Config::ColoursIndex = -1;
  CopyName16(Config::ColoursName, name);
  // The record is kept the same as Config, so the choice is found again when the garage next
  // opens.
  if (PlayerCarRecord* r = PlayerProfile::GetCarRecord()) {
    r->ColourIndex = -1;
    CopyName16(r->SchemeName, name);
  }
  g->ColoursRebuilt = 1;
  ApplyColourChoice(g);
  return 1;
}

void GarageScreen::SetCar(Screen* screen, const char* name) {
  // The frame function tells whether this screen is a garage; without that check the cast below
  // would be wrong for other screens.
  if (!screen || screen->Frame != Update) return;
  GarageScreen* g = (GarageScreen*)screen;
  // The car's name is part of the file path, so both saves come before it changes.
  SaveSetupIfChanged(g);
  SaveColoursIfChanged(g);
  // Nothing is loaded here. Update sees that the name differs from LoadedCar and does the load.
  CopyStringPadded(Config::SelectedCar, name, sizeof Config::SelectedCar);
}

void GarageScreen::ReapplyPreviewSkin() {
  if (TheGarage && TheGarage->PreviewCar) TheGarage->PreviewCar->ChangeSkin(1);
}

int GarageScreen::IsJoining() { return TheGarage && TheGarage->WaitingForJoin; }
void GarageScreen::CloseIfJoining() {
  if (TheGarage && TheGarage->WaitingForJoin) Screen::Close(&TheGarage->Head);
}
// The garage stays open, and HandleEvent takes keys again.
void GarageScreen::CancelJoin() {
  if (TheGarage) TheGarage->WaitingForJoin = 0;
}

// The colour choice of the profile's record for the chosen car, else the
// configured one; 1 when the record gave it.
static int TakeProfileColours() {
  PlayerCarRecord* r = PlayerProfile::GetCarRecord();
  // Index 0 with an empty name counts as no choice, so Config's own stays. Index 2, or -1 with a
  // name, is taken over.
  if (!r || (r->ColourIndex == 0 && !r->SchemeName[0])) return 0;
  Config::ColoursIndex = r->ColourIndex;
  CopyName16(Config::ColoursName, r->SchemeName);
  return 1;
}

Screen* GarageScreen::Create(Screen* parent, int viewOnly) {
  GarageScreen* g = new (std::nothrow) GarageScreen();
  if (!g) return nullptr;
  TheGarage = g;
  CarSoundScene::Reset();
  Screen::Init(&g->Head, parent, Update, HandleEvent, "garage", 1);
  g->ViewOnly = viewOnly;
  g->Heading = 0xc000;
  g->Pitch = 50062;
  // Undone by PopBackdropMode when Update closes the screen.
  PushBackdropMode(1);
  // The plain studio light of the backdrop; closing gives the world its own back.
  SetColour4(&MainView.SkyHighColour, 150, 170, 200);
  SetColour4(&MainView.GroundColour, 70, 70, 66);
  MainView.UpdateLightColours();
  ScanFiles(g);
  ApplySetupChoice(g);
  if (TakeProfileColours()) {
    if (!ApplyColourChoice(g)) {
      // Not null here, as TakeProfileColours has just read from it. Resetting it keeps the profile
      // from naming colours that can't be loaded.
      PlayerCarRecord* r = PlayerProfile::GetCarRecord();
      r->ColourIndex = 0;
      memset(r->SchemeName, 0, sizeof r->SchemeName);
    }
  } else {
    ApplyColourChoice(g);
  }
  // Comes after both Apply calls, because the load receives the edited records they fill.
  LoadCar(g, Config::SelectedCar);
  SetCurrentScreen(&g->Head);
  // Without a car the records are cleared and the car selection is opened over the garage, except
  // in the view-only form.
  if (!g->PreviewCar) {
    Config::SetupIndex = 0;
    memset(&g->EditedSetup, 0, sizeof g->EditedSetup);
    g->EditedColours = ColourScheme{};
    if (!viewOnly) OnAction(&g->Head, 0, 1);
  }
  return &g->Head;
}

Screen* GarageScreen::Open(Screen* parent) {
  if (!parent) return nullptr;
  return Screen::SetChild(parent, Create(parent, 0));
}

static int LocalHumanRacing() { return CurrentRace && CurrentRace->HasLocalHuman(); }
static RacePlayer* FirstLocalHuman() {
  // No race and no local player both give -1, and so null.
  const int i = CurrentRace ? CurrentRace->FirstLocalHumanIndex() : -1;
  return i >= 0 ? &CurrentRace->Slots[i] : nullptr;
}
static int RaceWithoutUs() { return GameState == 2 && !LocalHumanRacing(); }

void GarageScreen::OnAction(Screen* screen, intptr_t flags, intptr_t value) {
  GarageScreen* g = (GarageScreen*)screen;
  switch (value) {
    case 0:
      SaveSetupIfChanged(g);
      SaveColoursIfChanged(g);
      // With no local player in the race there is nobody to join, so the screen just closes.
      if (!LocalHumanRacing()) {
        Screen::Close(screen);
        break;
      }
      // While busy the garage stays open and nothing is sent; the edits were already saved above.
      if (CheckBusyForAction(Text(T_3g_waitplyc))) break;
      if (RacePlayer* me = FirstLocalHuman()) {
        // The strategy is queued ahead of the join, and clearing the mark keeps it from being sent
        // again unchanged.
        if (g->StrategyChanged) {
          const StrategyRecord& st = Config::StrategyValues;
          const uint8_t packet[8] = {56, me->Info.PlayerId, 0, 0, st.FuelStart, st.FuelPit, st.TyreLimit, st.Strategy};
          QueueGamePacket(packet, (int)sizeof packet);
          g->StrategyChanged = 0;
        }
        // Online the garage now stays open, ignoring keys, until CloseIfJoining closes it,
        // CancelJoin ends the wait or Update finds no local player racing.
        g->WaitingForJoin = 1;
        me->SendJoin(0);
        SendPlayerFlags();
        // Offline nobody answers: the join stands at once.
        if (OnlineMode == ONLINE_NONE) Screen::Close(screen);
      }
      break;
    case 1:
      // The side view is turned off so that the garage comes back with the normal one.
      g->SuspensionView = 0;
      GarageViewLift = 0;
      Screen::SetChild(screen, CarSelectScreen::Create(screen));
      break;
    case 2: case 3: case 4: {
      // Both bits must be set: flags of 4 alone start a turn, 12 sets a fixed heading.
      const int ctrlShift = (flags & 12) == 12;
      if (ctrlShift) {
        // Headings divide the circle into 65536 steps, so 0x2000 is 45 degrees one way and 0xe000
        // is 45 degrees the other way.
        static const uint16_t Headings[3] = {0, 0x2000, 0xe000};
        g->Turning = 0;
        g->Heading = Headings[value - 2];
      } else {
        // Value 2 stops the turning, 3 and 4 turn in opposite directions.
        g->Turning = (int)value - 2;
      }
      break;
    }
    case 5:
      SaveSetupIfChanged(g);
      SaveColoursIfChanged(g);
      // The edits are saved in any case, but a join is requested only while a race runs without a
      // local player.
      if (RaceWithoutUs()) {
        RequestJoin();
        Screen::Close(screen);
      }
      break;
    case 6: case 7:
      if (value == 6) GarageFileSort |= 2;
      else GarageFileSort &= ~2;
      ScanFiles(g);
      break;
    default:
      break;
  }
}

static void Action(Screen* owner, intptr_t flags, intptr_t value) { GarageScreen::OnAction(owner, flags, value); }

static const Colour4* Chosen(int yes) { return yes ? &TextSelected : &TextUnselected; }

static void Switch(Screen* owner, intptr_t, intptr_t value) {
  GarageScreen* g = (GarageScreen*)owner;
  // The lowest bit is the state and the rest the number of the switch: 5 turns switch 2 on, and 8
  // is number 4, the drop.
  const int on = (int)(value & 1);
  switch (value >> 1) {
    case 0:
      g->DriverShown = on;
      // This also sets the driver model, with -1 when the driver is out.
      GarageScreen::ApplySetupChoice(g);
      break;
    case 1: g->FuelShown = on; break;
    case 2: CarDraw.ForceDisplay = on; break;
    case 3:
      g->SuspensionView = on;
      GarageViewLift = on ? 6 << 16 : 0;
      break;
    case 4:
      if (g->PreviewCar) DropCar(g->PreviewCar);
      break;
    default: break;
  }
}

static void AddSwitches(GarageScreen* g) {
  static const TextId Labels[4] = {T_3a_drvr_hdr, T_3g_fuel_hdr, T_3a_frce_hdr, T_3g_susp_hdr};
  // The order has to match the cases in Switch, since the row number becomes part of the button's
  // value.
  const int states[4] = {g->DriverShown, g->FuelShown, CarDraw.ForceDisplay != 0, g->SuspensionView};
  float y = 0.12f;
  for (int i = 0; i < 4; ++i, y += 0.06f) {
    AddElement(nullptr, -0.95f, y, -0.85f, y + 0.06f, 0, PtrWord(Text(Labels[i])), 0, 0, EK_LABEL, nullptr, nullptr);
    const TextId off = i < 2 ? T_3a_out_butt : T_3a_off_butt, on = i < 2 ? T_3a_in_buttn : T_3a_on_buttn;
    // Each row gives two values: row 3 sends 6 for off and 7 for on.
    AddElement(&g->Head, -0.85f, y, -0.8f, y + 0.06f, 2 * i, PtrWord(Text(off)), 0, 0, EK_BUTTON_PARAM,
               Chosen(!states[i]), Switch);
    AddElement(&g->Head, -0.8f, y, -0.75f, y + 0.06f, 2 * i + 1, PtrWord(Text(on)), 0, 0, EK_BUTTON_PARAM,
               Chosen(states[i]), Switch);
  }
  // One stop button takes the place of both arrows while the car turns.
  if (g->Turning) {
    AddElement(&g->Head, -0.95f, y, -0.75f, y + 0.06f, 2, PtrWord(Text(T_3a_stop_btn)), 0, 0, EK_BUTTON, nullptr,
               Action);
  } else {
    AddElement(&g->Head, -0.95f, y, -0.85f, y + 0.06f, 3, PtrWord("<"), 0, 0, EK_BUTTON, nullptr, Action);
    AddElement(&g->Head, -0.85f, y, -0.75f, y + 0.06f, 4, PtrWord(">"), 0, 0, EK_BUTTON, nullptr, Action);
  }
  y += 0.06f;
  AddElement(&g->Head, -0.95f, y, -0.75f, y + 0.06f, 8, PtrWord(Text(T_3a_drop_btn)), 0, 0, EK_BUTTON_PARAM, nullptr,
             Switch);
}

static void AddButtons(GarageScreen* g) {
  AddElement(&g->Head, 0.5f, -0.96f, 0.7f, -0.9f, 1, PtrWord(Text(T_3a_car_caps)), 0, 0, EK_BUTTON, nullptr, Action);
  // During a race without a local player there is a join button, and the back button is labelled
  // for watching instead.
  if (RaceWithoutUs()) {
    AddElement(&g->Head, -1.0f, 0.77f, -0.75f, 0.83f, 5, PtrWord(Text(T_3g_join_btn)), 0, 0, EK_COLOURED_BUTTON,
               &ButtonGreen, Action);
    AddBackButton(&g->Head, 0, Action, Text(T_3g_spec_btn));
  } else {
    AddBackButton(&g->Head, 0, Action, Text(T_3a_capitlok));
  }
}

// Expects a loaded car; Update checks that before calling.
static void DrawPreview(GarageScreen* g) {
  Car* car = g->PreviewCar;
  if (car->IsSkinMissing()) car->UseDefaultTextures();
  if (!TimeStopped) {
    const int turn = g->Turning == 1 ? 4 : g->Turning == 2 ? -4 : 0;
    // The cast wraps the heading round the circle: 65530 plus 40 gives 34.
    g->Heading = (uint16_t)(g->Heading + turn * FrameStep);
  }
  car->SetPlateTexture();
  car->SetFuelPercent(g->FuelShown ? Config::StrategyValues.FuelStart : 0);
  World* const world = CurrentWorld;
  // As in DropCar, the car is brought up to date without the race's world.
  CurrentWorld = nullptr;
  car->CatchUp();
  CurrentWorld = world;
  // The turning and the car's own movement above go on even when nothing is drawn.
  if (NoRenderFlag) return;
  if (g->SuspensionView) {
    // The car from the side, then the suspension of the front and the rear axle.
    DrawCarPreview(*car, 0x4000, 0x2000, 0, 0, 0.3f, 3.5f, 1.0f);
    DrawWheelInfo(car, 1, -0.28f, -0.96f, 0.9f, 0.66f);
    DrawWheelInfo(car, 0, -0.28f, -0.2f, 0.9f, 0.66f);
    return;
  }
  // On triple screens the camera stands three times as far away and the last factor is a third.
  const float distance = TripleScreenFlag ? 21.0f : 7.0f;
  DrawCarPreview(*car, g->Heading, g->Pitch, 0, 0, 0.3f, distance, TripleScreenFlag ? 1.0f / 3 : 1.0f);
}

Screen* GarageScreen::Update(Screen* screen) {
  GarageScreen* g = (GarageScreen*)screen;
  // Closing only marks the screen; this is where it is freed. The null result tells the caller
  // that the pointer is no longer valid.
  if (!screen->Alive) {
    TheGarage = nullptr;
    delete g->PreviewCar;
    g->PreviewCar = nullptr;
    CarDraw.ForceDisplay = 0;
    GarageViewLift = 0;
    PopBackdropMode();
    // A view-only garage leaves the saving to others.
    if (!g->ViewOnly) SaveConfig();
    if (CurrentWorld && !CurrentWorld->IsLoading()) CurrentWorld->ApplyLightScheme(0);
    if (CurrentRace) CarSoundScene::Init();
    delete g;
    return nullptr;
  }
  Screen::RunChild(screen);
  // While something blocks the screen, the garage adds none of its own elements.
  if (Screen::CheckBlocked(screen)) return screen;
  if (!Config::SelectedCar[0] && !g->PreviewCar) {
    Screen::Close(screen);
    return screen;
  }
  if (!g->SuspensionView && Config::SelectedCar[0]) AddTitleBar(LongCarName(Config::SelectedCar), 7, 1.0f, 1);
  // A new car starts with its first built-in setup, and with the colours of its profile record or
  // else scheme 0. The colour record is filled before LoadCar, which receives it.
  if (strcmp(Config::SelectedCar, g->LoadedCar) != 0) {
    Config::SetupIndex = 0;
    memset(Config::SetupName, 0, sizeof Config::SetupName);
    if (!TakeProfileColours()) {
      Config::ColoursIndex = 0;
      memset(Config::ColoursName, 0, sizeof Config::ColoursName);
    }
    LoadPlayerCarColours(reinterpret_cast<uint8_t*>(&g->EditedColours));
    LoadCar(g, Config::SelectedCar);
  }
  if (!g->ViewOnly) AddButtons(g);  // the first run has its own "back" and "next"
  // The local player left the race while the join was pending, so there is nothing left to wait
  // for.
  if (g->WaitingForJoin && !LocalHumanRacing()) {
    Screen::Close(screen);
    return screen;
  }
  if (g->PreviewCar) {
    // Zero is the idle state. A count of 3 refreshes the car on the third frame, so a series of
    // edits that keeps restarting it causes one refresh.
    if (g->SkinCountdown && --g->SkinCountdown == 0) RefreshCarLooks(g);
    if (g->WheelCountdown && --g->WheelCountdown == 0) g->PreviewCar->RebuildWheelModels();
  }
  if (!g->SuspensionView) AddColoursColumn(g);
  AddSwitches(g);
  if (!g->ViewOnly) DrawSetupEditor(screen, GarageEditorCallbacks, &g->EditedSetup, &g->EditedColours, g->PreviewCar);
  AddSetupsColumn(g);
  // Brings the index back into range before the next frame: with 5 setups, 7 becomes 4, and
  // anything below -1 becomes -1.
  if (Config::SetupIndex < -1) Config::SetupIndex = -1;
  if (g->PreviewCar && Config::SetupIndex >= g->PreviewCar->SetupCount) Config::SetupIndex = g->PreviewCar->SetupCount - 1;
  if (g->PreviewCar) DrawPreview(g);
  return screen;
}

void GarageScreen::HandleEvent(Screen* screen, int kind, void* event) {
  GarageScreen* g = (GarageScreen*)screen;
  // Mouse events go to the elements even while a join is pending; keys do not get past the next
  // check.
  if (kind == INPUT_MOUSE) {
    HandleElementMouse(screen, (MouseEvent*)event);
    return;
  }
  if (kind != INPUT_KEY || g->WaitingForJoin) return;
  const int code = *(int*)event;
  // Enter, Escape, Q and X do the same as the back button, including its saves. They are the only
  // keys a view-only garage accepts.
  if (code == 13 || code == 27 || code == 'Q' || code == 'X') {
    OnAction(screen, 0, 0);
    return;
  }
  if (g->ViewOnly) return;
  if (code == ' ') {
    // Value 8 is the drop button's, so the space bar drops the car.
    Switch(screen, 0, 8);
  } else if (code == 'H') {
    ShowMessageHistory = !ShowMessageHistory;
  } else if (code == 'O') {
    AddMessagePair("O", " : car info output not available yet", &TextPalette.LightCyan);  // with the lap-data files
  } else if (code == 'T') {
    OpenCommandEntry(screen, "");
  } else if (code == '/') {
    OpenCommandEntry(screen, "/");
  }
}
