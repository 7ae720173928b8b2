/*
 * Lets the user choose, create, rename and delete players and edit the current one. Each player is
 * a .ply file in data\misc, Config::PlyName says which is current, and PlayerProfile::Current
 * holds the settings that the rows edit in place. Buttons open a dialog whose callback does the
 * work, saves or loads the profile, and calls RefreshPlayers so the list matches the folder.
 * Update draws all rows afresh each frame, so changes show without further notice. Steps that
 * replace the current profile save it first, under the old name.
 */
#include "screens/player_page.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/text_helpers.h"
#include "graphics/human_system.h"
#include "input/control_assignments.h"
#include "net/online_session.h"
#include "physics/car_tables.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screens/language_list.h"
#include "screens/menu_keys.h"
#include "screens/options_page.h"
#include "screens/player_profile.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

// Set by Create and cleared when that page is freed, so it is null while no player page exists.
PlayerPage* ThePlayerPage = nullptr;

namespace {

enum { NameLimit = 24, ListRows = 6 };

// Labels on the left, controls in the middle; the figure and helmet at the right.
const RowLayout kRows = {-0.62f, -0.12f, -0.1f, 0.4f, 0.42f, 0.5f, 0.06f};

const char** const kPosition[] = {&TextSlots[T_3a_rght_brk], &TextSlots[T_3a_left_brk]};
const char** const kSpeed[] = {&TextSlots[T_3a_brak_mph], &TextSlots[T_3a_brak_kmh]};
const char** const kPressure[] = {&TextSlots[T_3a_brak_psi], &TextSlots[T_3a_brak_bar]};
const char** const kNoYes[] = {&TextSlots[T_3a_smlnobrk], &TextSlots[T_3a_smlysbrk]};
const char** const kGearModes[] = {&TextSlots[T_3a_shftauto], &TextSlots[T_3a_shftsequ], &TextSlots[T_3a_shftshft]};

int WheelControlType() { return Config::ControlType == 1; }

int PlayerFileExists(const char* name) {
  char path[64];
  // The precision of 24 characters bounds the path, so it fits the 64 bytes whatever the length of
  // the name.
  snprintf(path, sizeof path, "data\\misc\\%.24s.ply", name);
  return FileExists(path);
}

void DeletePlayerFile(const char* name) {
  char path[64];
  snprintf(path, sizeof path, "data\\misc\\%.24s.ply", name);
  DeleteFileA(path);
}

void SetPlayerName(const char* name) { CopyStringPadded(Config::PlyName, name, sizeof Config::PlyName); }

// A name typed for a player: refused with its message, else 1.
int AcceptableName(Screen* screen, const char* name) {
  if (!name[0]) {
    ShowMessage(screen, Text(T_3a_nosvnonm));
    return 0;
  }
  // The limit includes the terminator: 23 characters are accepted and 24 refused. The plain name
  // test matters because the name becomes part of a path.
  if (!IsPlainFileName(name) || strlen(name) >= NameLimit) {
    ShowMessage(screen, Text(T_3a_invalchr));
    return 0;
  }
  return 1;
}

// Takes one of two ways. A name that differs only in case, such as "Ann" to "ANN", renames the
// existing file. Any other name writes a new file and then deletes the old one. A name already
// used by another player is refused.
void Renamed(Screen* screen, const char* typed, intptr_t) {
  PlayerPage* page = (PlayerPage*)screen;
  // Larger than the limit, so that an overlong name still reaches AcceptableName as overlong
  // instead of being cut to fit.
  char name[NameLimit + 8];
  CopyStringPadded(name, typed, sizeof name);
  if (!AcceptableName(screen, name)) return;
  char old[sizeof Config::PlyName];
  // A copy is needed because SetPlayerName overwrites the configured name, while the old one is
  // still wanted for restoring it and for deleting the file.
  memcpy(old, Config::PlyName, sizeof old);
  if (!strcmp(name, old)) return;
  const int sameIgnoringCase = !strcasecmp(name, old);
  if (!sameIgnoringCase && PlayerFileExists(name)) {
    ShowMessage(screen, Text(T_3g_plyexist));
    return;
  }
  if (sameIgnoringCase && old[0] && PlayerFileExists(old)) {
    // The path mapping finds the old file under the new spelling too: the
    // file itself takes the new name.
    char from[64];
    snprintf(from, sizeof from, "data\\misc\\%.24s.ply", old);
    // The target path is built from the mapped folder and the name as typed, so the new spelling
    // is kept.
    const std::string folder = NativePath("data\\misc");
    if (RenameNoReplace(NativePath(from).c_str(), (folder + "/" + name + ".ply").c_str()) != 1) {
      ShowMessage(screen, Text(T_3a_cnocolon));
      return;
    }
    SetPlayerName(name);
    PlayerProfile::Save();
  } else {
    // Saved under the new name before the old file goes, so a failed save
    // loses nothing.
    SetPlayerName(name);
    if (!PlayerProfile::Save()) {
      // The current name goes back to the old one, whose file has not been touched.
      SetPlayerName(old);
      ShowMessageLatin(screen, Text(T_3a_cnocolon), name);
      return;
    }
    // Without an earlier name there is no old file to remove.
    if (old[0]) DeletePlayerFile(old);
  }
  WriteConfigFile();
  PlayerPage::RefreshPlayers(page);
}

// The new player starts from the settings in memory, with the skins set to their defaults.
void NewPlayerNamed(Screen* screen, const char* typed, intptr_t) {
  PlayerPage* page = (PlayerPage*)screen;
  char name[NameLimit + 8];
  CopyStringPadded(name, typed, sizeof name);
  if (!AcceptableName(screen, name)) return;
  if (PlayerFileExists(name)) {
    ShowMessage(screen, Text(T_3g_plyexist));
    return;
  }
  // Saves the current player under the old name. This has to come before the skins and the name
  // change, or that player's file would get the new player's values.
  PlayerProfile::Save();
  PlayerProfile::SetDefaultSkins();
  SetPlayerName(name);
  PlayerProfile::Save();
  page->PlayerChanged = 1;
  WriteConfigFile();
  PlayerPage::RefreshPlayers(page);
}

void AskRename(Screen* owner, intptr_t, intptr_t) {
  char prompt[DialogTextSize];
  snprintf(prompt, sizeof prompt, Text(T_3g_newnamex), Config::PlyName);
  AskText(owner, Renamed, prompt, NameLimit, 0, Config::PlyName, 0, TEXT_FILE_NAME, nullptr);
}

void AskNew(Screen* owner, intptr_t, intptr_t) {
  AskText(owner, NewPlayerNamed, Text(T_3g_enterply), NameLimit, 0, nullptr, 0, TEXT_FILE_NAME, nullptr);
}

void DeleteConfirmed(Screen* screen, intptr_t, intptr_t) {
  PlayerPage* page = (PlayerPage*)screen;
  if (Config::PlyName[0]) DeletePlayerFile(Config::PlyName);
  FileList left;
  left.Scan("data\\misc\\*.ply", 0, NameLimit, nullptr, 0, nullptr);
  // The first player left becomes the current one. If none is left, the name is empty and no
  // profile is loaded.
  SetPlayerName(left.Count ? left.Entries[0].Name : "");
  if (Config::PlyName[0]) PlayerProfile::Load(1);
  page->PlayerChanged = 1;
  WriteConfigFile();
  PlayerPage::RefreshPlayers(page);
}

void AskDelete(Screen* owner, intptr_t, intptr_t) {
  AskQuestion(owner, DeleteConfirmed, Text(T_3g_dlselply), Config::PlyName, 0, 0, 1);
}

void PickPlayer(Screen* owner, intptr_t, intptr_t index) {
  PlayerPage* page = (PlayerPage*)owner;
  // The index is tested against the list as it is now, before an entry is read.
  if (index < 0 || index >= page->Players.Count) return;
  char old[sizeof Config::PlyName], name[sizeof Config::PlyName];
  memcpy(old, Config::PlyName, sizeof old);
  CopyStringPadded(name, page->Players.Entries[index].Name, sizeof name);
  // The profile of the player being left is saved before Load replaces it in memory.
  PlayerProfile::Save();
  SetPlayerName(name);
  if (!PlayerProfile::Load(0)) {
    SetPlayerName(old);
    ShowMessageLatin(owner, Text(T_3a_cnocolon), name);
    return;
  }
  page->PlayerChanged = 1;
  // The size is one more than the profile's field, which leaves room for a terminator when the
  // plate fills the field.
  CopyStringPadded(page->NumberPlate, PlayerProfile::Current.NumberPlate, sizeof PlayerProfile::Current.NumberPlate + 1);
  PlayerPage::RefreshPlayers(page);
}

void PlateEntered(Screen* screen, const char* typed, intptr_t) {
  PlayerPage* page = (PlayerPage*)screen;
  CopyStringPadded(page->NumberPlate, typed, sizeof page->NumberPlate);
  // Zeroed first, so a shorter plate leaves nothing of a longer one behind: "ABC" after "ABCDEFGH"
  // must not keep "DEFGH". At most 8 characters are then copied.
  memset(PlayerProfile::Current.NumberPlate, 0, sizeof PlayerProfile::Current.NumberPlate);
  memcpy(PlayerProfile::Current.NumberPlate, page->NumberPlate, strnlen(page->NumberPlate, 8));
}

void AskPlate(Screen* owner, intptr_t, intptr_t) {
  PlayerPage* page = (PlayerPage*)owner;
  AskText(owner, PlateEntered, Text(T_3a_numplate), (int)sizeof page->NumberPlate, 0, page->NumberPlate, 0,
          TEXT_PLAIN, nullptr);
}

void FigureArrow(Screen* owner, intptr_t, intptr_t direction) {
  // Holding Ctrl and Shift lets the arrows stop at figures not marked as choosable too.
  PlayerPage::StepFigure((PlayerPage*)owner, (int)direction, CtrlHeld && ShiftHeld);
}

void HelmetChosen(Screen* screen, const char* typed, intptr_t) {
  PlayerPage* page = (PlayerPage*)screen;
  // The prefix is dropped in either case, so "HEL_RED" and "RED" both store "RED".
  const char* name = !strncasecmp(typed, "HEL_", 4) ? typed + 4 : typed;
  if (!IsPlainFileName(name)) return;
  CopyStringPadded(PlayerProfile::Current.HelmetSkin, name, sizeof PlayerProfile::Current.HelmetSkin);
  page->HelmetChanged = 1;
}

void AskHelmet(Screen* owner, intptr_t, intptr_t) {
  AskText(owner, HelmetChosen, Text(T_3a_sel_skin), 20, 0, "HEL_", 4, TEXT_LOAD_FILE, "data\\skins\\%s.jpg");
}

// Lays the page out from top to bottom with y as the running position, so rows that are left out
// close the gap. The values are handed over as pointers into the profile or the configuration, and
// the rows change them directly.
void AddRows(PlayerPage* p) {
  Screen* s = &p->Head;
  const float h = kRows.RowHeight;
  float y = -0.72f;
  AddLabelButtonRow(s, Text(T_3a_plyrname), y, Config::PlyName[0] ? Config::PlyName : "-", 0, AskRename);
  y += h;
  if (p->Players.Count > 0) {
    AddElement(nullptr, kRows.LabelX0, y, kRows.LabelX1, y + h, 0, PtrWord(Text(T_3g_otherply)), 0, 0, EK_VALUE,
               &TextUnselected, nullptr);
    const int shown = p->Players.Count < ListRows ? p->Players.Count : ListRows;
    for (int r = 0; r < shown; ++r) {
      // PlayersFirst is the scroll position. The button carries the index in the whole list, not
      // the visible row, which is what PickPlayer expects.
      const int i = p->PlayersFirst + r;
      if (i >= p->Players.Count) break;
      const float ry = y + h * (float)r;
      AddElementLatin(s, kRows.ValueX0, ry, kRows.ValueX1, ry + h, i, PtrWord(p->Players.Entries[i].Name), 0, 0,
                      EK_BUTTON_PARAM, &TextUnselected, PickPlayer);
    }
    if (p->Players.Count > ListRows)
      AddScrollList(s, kRows.ValueX0, kRows.ValueX1, y, kRows.ValueX1 + 0.04f, y + h * (float)ListRows, &p->PlayersFirst,
                    ListRows, p->Players.Count);
    // Moves on by the rows really shown: two players take two rows, while ten take six and a
    // scroll list.
    y += h * (float)shown;
    AddElement(s, kRows.ValueX0, y, kRows.ValueX0 + 0.2f, y + h, 0, PtrWord(Text(T_3a_new_butt)), 0, 0,
               EK_BUTTON_PARAM, &BigText, AskNew);
    AddElement(s, kRows.ValueX0 + 0.25f, y, kRows.ValueX1, y + h, 0, PtrWord(Text(T_3a_del_butt)), 0, 0,
               EK_BUTTON_PARAM, &BigText, AskDelete);
    // With no other players there is nothing to pick, so one button for adding a player replaces
    // the list. At the first start it appears only once a name exists.
    y += h;
  } else if (!p->FirstStart || Config::PlyName[0]) {
    AddElement(s, kRows.ValueX0, y, kRows.ValueX1, y + h, 0, PtrWord(Text(T_3g_adnewply)), 0, 0, EK_BUTTON_PARAM,
               &BigText, AskNew);
    y += h;
  }
  y += h / 2;
  int* o = PlayerProfile::Current.Options;
  AddLabelButtonRow(s, Text(T_3a_numplate), y, p->NumberPlate, 0, AskPlate);
  // From here on y moves down inside the call, so each row first steps below the one before it.
  AddChoiceRow(s, Text(T_3a_poschoos), y += h, &o[OPT_DRIVER_POSITION], 2, kPosition, nullptr, nullptr, 0);
  AddChoiceRow(s, Text(T_3a_speedcho), y += h, &o[OPT_SPEED_DISPLAY], 2, kSpeed, nullptr, nullptr, 0);
  AddChoiceRow(s, Text(T_3a_pressure), y += h, &o[OPT_PRESSURE_DISPLAY], 2, kPressure, nullptr, nullptr, 0);
  if (p->FirstStart) {
    y += h;
    AddElement(nullptr, kRows.LabelX0, y, kRows.LabelX1, y + h, 0, PtrWord(Text(T_3g_lang_cln)), 0, 0, EK_VALUE,
               &TextUnselected, nullptr);
    AddLanguageButtons(s, &p->Languages, kRows.ValueX0, kRows.ValueX1, y, h, y, 0.8f, 0.55f);
  } else {
    // Brake help is stored separately for wheel and for other controls, and the row edits the one
    // now in use.
    int* help = &o[WheelControlType() ? OPT_BRAKE_HELP_WHEEL_JS : OPT_BRAKE_HELP_MOUSE_KB];
    AddCycleRow(s, Text(T_3a_hlpbrake), y += h, help, 2, kNoYes, nullptr, nullptr);
    // Set from whichever shift setting applies to the control type. The rows for clutch and
    // throttle aids are shown only when shifting is not automatic.
    int automatic;
    if (WheelControlType()) {
      AddChoiceRow(s, Text(T_3g_shgsmode), y += h, &WheelShiftKind, 3, kGearModes, nullptr, nullptr, 0);
      automatic = WheelShiftKind == 0;
    } else {
      AddCycleRow(s, Text(T_3a_shgautos), y += h, &OtherAutoShift, 2, kNoYes, nullptr, nullptr);
      automatic = OtherAutoShift != 0;
    }
    if (!automatic) {
      // Static because the element is given the address of the text, which has to outlive this
      // function.
      static char title[64];
      snprintf(title, sizeof title, Text(T_3g_set_sh_x), GearShiftKindName());
      y += h * 1.5f;
      AddElement(nullptr, kRows.LabelX0, y, kRows.ValueX1, y + h, 0, PtrWord(title), 0, 0, EK_VALUE,
                 &TitleGrey, nullptr);
      int *autoClutch, *cut, *blip;
      // Yields pointers to the three aid settings, so the rows below edit the stored values and
      // not copies.
      PlayerProfile::GetShiftAids(&autoClutch, &cut, &blip);
      AddCycleRow(s, Text(T_3a_autoclch), y += h, autoClutch, 2, kNoYes, nullptr, nullptr);
      AddCycleRow(s, Text(T_3a_thrblpdn), y += h, blip, 2, kNoYes, nullptr, nullptr);
      // The row for the cut setting depends on the automatic clutch and vanishes when that is off.
      if (*autoClutch) AddCycleRow(s, Text(T_3a_thrcutup), y += h, cut, 2, kNoYes, nullptr, nullptr);
    }
  }
  // The figure and the helmet.
  static const char left[2] = {(char)0x8B, 0}, right[2] = {(char)0x9B, 0};
  if (DedicatedMode >= 2) {
    const int woman = HumanSystem::GetPoseValue(p->FigureShown) == 1;
    AddElement(nullptr, 0.6f, -0.72f, 0.9f, -0.66f, 0, PtrWord(Text(woman ? T_3a_smallwmn : T_3a_smallman)), 0, 0,
               EK_VALUE, &TextUnselected, nullptr);
  }
  // The parameter is the step itself: -1 goes back and 1 goes forward.
  AddElement(s, 0.6f, 0.3f, 0.68f, 0.36f, -1, PtrWord(left), 0, 0, EK_BUTTON_PARAM, &TextUnselected, FigureArrow);
  AddElement(s, 0.82f, 0.3f, 0.9f, 0.36f, 1, PtrWord(right), 0, 0, EK_BUTTON_PARAM, &TextUnselected, FigureArrow);
  const char* helmet = PlayerProfile::Current.HelmetSkin[0] ? PlayerProfile::Current.HelmetSkin : "DEFAULT";
  AddElementLatin(s, 0.55f, 0.38f, 0.95f, 0.44f, 0, PtrWord(helmet), 0, 0, EK_BUTTON_PARAM, &BigText, AskHelmet);
}

}  // namespace

const char* GearShiftKindName() {
  // The shifter is named only when three things hold: a wheel is in use, the shift setting is
  // above 1 and the selected car has an H shifter. Otherwise the text is the sequential one, even
  // if the shifter is set.
  const int shifter = WheelControlType() && WheelShiftKind > 1 && CarHasHShifter(Config::SelectedCar);
  return Text(shifter ? T_3a_shftshft : T_3a_shftsequ);
}

Screen* PlayerPage::Create(Screen* parent, int firstStart) {
  PlayerPage* p = new (std::nothrow) PlayerPage();
  if (!p) return nullptr;
  Screen::Init(&p->Head, parent, Update, HandleEvent, firstStart ? "garage" : nullptr, 1);
  p->FirstStart = firstStart;
  // The name, figure and driver position are noted before SelectFigure runs, since that can change
  // the figure in the profile.
  CopyStringPadded(p->NameAtOpening, Config::PlyName, sizeof p->NameAtOpening);
  p->FigureAtOpening = PlayerProfile::Current.DriverFigure;
  p->DriverPositionAtOpening = PlayerProfile::Current.Options[OPT_DRIVER_POSITION];
  // Brings the stored index into the range of the loaded figures before the page shows it.
  SelectFigure(p, PlayerProfile::Current.DriverFigure);
  CopyStringPadded(p->NumberPlate, PlayerProfile::Current.NumberPlate, sizeof PlayerProfile::Current.NumberPlate + 1);
  RefreshPlayers(p);
  if (firstStart) {
    ScanLanguages(&p->Languages);
  }
  ThePlayerPage = p;
  SetCurrentScreen(&p->Head);
  return &p->Head;
}

void PlayerPage::RefreshPlayers(PlayerPage* page) {
  page->Players.Scan("data\\misc\\*.ply", 0, NameLimit, nullptr, 0, nullptr);
  // The current player has a row of its own, so the list holds only the others.
  if (Config::PlyName[0]) page->Players.Remove(Config::PlyName);
  // Keeps the scroll position valid after the list shrinks: with 8 players and 6 rows the last
  // start is 2, so 3 becomes 2. With 4 players it would be -2, and the start becomes 0.
  const int last = page->Players.Count - ListRows;
  if (page->PlayersFirst > last) page->PlayersFirst = last > 0 ? last : 0;
}

void PlayerPage::SelectFigure(PlayerPage* page, int index) {
  const int count = HumanSystem::EntryCount;
  // Without loaded figures the index cannot be checked. It is shown as given and the profile keeps
  // its own.
  if (count <= 0) {
    page->FigureShown = index;
    return;
  }
  // Wraps at both ends. With 5 figures 7 becomes 2, and -1 stays -1 after the remainder and
  // becomes 4 after the addition.
  index %= count;
  if (index < 0) index += count;
  page->FigureShown = index;
  PlayerProfile::Current.DriverFigure = index;
}

// Searches from the shown figure in the given direction for the next one allowed. After count
// steps it is back at the start, so it ends even when no figure is choosable, and then nothing
// changes.
void PlayerPage::StepFigure(PlayerPage* page, int direction, int any) {
  const int count = HumanSystem::EntryCount;
  if (count <= 0 || !HumanSystem::Entries) return;
  int i = page->FigureShown;
  for (int n = 0; n < count; ++n) {
    // Adding count before the second remainder keeps a backward step positive: with 5 figures,
    // going back from 0 gives 4.
    i = ((i + direction) % count + count) % count;
    if (any || (HumanSystem::Entries[i].Flags & FigureMesh::ChoosableBit)) {
      SelectFigure(page, i);
      return;
    }
  }
}

void PlayerPage::ReloadPreview() {}

Screen* PlayerPage::Update(Screen* screen) {
  PlayerPage* p = (PlayerPage*)screen;
  if (!screen->Alive) {
    SendPlayerUpdate();
    // At the first start, closing the page does not write the configuration.
    if (!p->FirstStart) WriteConfigFile();
    // Cleared only if it still points here, so a newer page is not lost when an older one is
    // freed.
    if (ThePlayerPage == p) ThePlayerPage = nullptr;
    delete p;
    return nullptr;
  }
  // Loading another player's profile changes the figure behind the page's back. This catches up
  // before the rows are drawn.
  if (PlayerProfile::Current.DriverFigure != p->FigureShown) SelectFigure(p, PlayerProfile::Current.DriverFigure);
  // The kept layout is restored by EndOptionsPage below. When the page is blocked there is nothing
  // to restore.
  if (!BeginOptionsPage(screen, Text(p->FirstStart ? T_3a_wlcm_kvo : T_3a_tit_plyr), &kRows)) return screen;
  AddRows(p);
  EndOptionsPage();
  return screen;
}

void PlayerPage::HandleEvent(Screen* screen, int kind, void* event) {
  PlayerPage* p = (PlayerPage*)screen;
  // At the first start keys are ignored here, so Esc, Q and X cannot close the page through this
  // handler. Mouse input still reaches its buttons.
  if (kind == INPUT_MOUSE || !p->FirstStart) HandlePageInput(screen, kind, event);
}
