// The garage's two columns: the car's setups (built-in, then the user's
// setup files) and its colours (built-in schemes as swatches, then the
// user's colour files), with new, rename, delete and undo.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screens/garage_screen.h"
#include "screens/player_profile.h"
#include "screens/setup_editor.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"

namespace {

// NameLimit is one less than the sixteen bytes SetName16 fills, which leaves room for the ending
// zero. SetupRows also sizes the text buffers in AddSetupsColumn, and ColourRows is shared between
// swatch rows and file rows.
enum { MaxFiles = 256, NameLimit = 15, SetupRows = 16, ColourRows = 12 };
enum Kind { SETUPS = 0, COLOURS = 1 };

const char* Extension(int kind) { return kind == SETUPS ? "set" : "col"; }
FileList& Files(GarageScreen* g, int kind) { return kind == SETUPS ? g->SetupFiles : g->ColourFiles; }
char* ChosenName(int kind) { return kind == SETUPS ? Config::SetupName : Config::ColoursName; }
int& ChosenIndex(int kind) { return kind == SETUPS ? Config::SetupIndex : Config::ColoursIndex; }

// The target must hold sixteen bytes. All of them are cleared first, so a short name leaves no
// tail of an older one; a longer name is cut to fifteen characters and still ends in a zero.
void SetName16(char* to, const char* from) {
  memset(to, 0, 16);
  memcpy(to, from, strnlen(from, NameLimit));
}

const Colour4* Chosen(int yes) { return yes ? &TextSelected : &TextUnselected; }

// The profile's record follows the colour choice.
void StoreColourRecord(int index, const char* name) {
  // TakeProfileColours reads this copy back when the garage opens or the car changes, so index and
  // name have to be stored together.
  if (PlayerCarRecord* r = PlayerProfile::GetCarRecord()) {
    r->ColourIndex = index;
    SetName16(r->SchemeName, name);
  }
}

// A typed name for a new or renamed file: 1 when it may be used, else the
// refusal is shown. except: the file's own old name (a rename may change case).
int CheckNewName(GarageScreen* g, int kind, const char* name, const char* except) {
  if (!name || !name[0]) {
    ShowMessage(&g->Head, Text(kind == SETUPS ? T_3a_setnonam : T_3a_colnonam));
    return 0;
  }
  if (strlen(name) > NameLimit) {
    ShowMessage(&g->Head, Text(T_3a_namelong));
    return 0;
  }
  char path[96];
  // The path is built here as well as tested, because the FileExists check below needs it.
  if (!IsPlainFileName(name) || !FormatCarFilePath(path, sizeof path, name, Extension(kind))) {
    ShowMessage(&g->Head, Text(kind == SETUPS ? T_3a_setnonam : T_3a_colnonam));
    return 0;
  }
  const FileList& list = Files(g, kind);
  // Renaming "Wet" to "wet" must pass although a file system that ignores case would find the old
  // file, so a name equal to except skips the disk check.
  int used = !(except && strcasecmp(name, except) == 0) && FileExists(path);
  // The scanned list is compared without regard to case, so "WET" is refused beside "wet" even
  // where the disk keeps them apart.
  for (int i = 0; i < list.Count && !used; ++i)
    used = strcasecmp(list.Entries[i].Name, name) == 0 && !(except && strcasecmp(name, except) == 0);
  if (used) {
    ShowMessage(&g->Head, Text(T_3a_nameused));
    return 0;
  }
  return 1;
}

// The save comes first because SaveSetupIfChanged builds its path from the index and name still in
// Config. Set after the choice moved, the edits would land in the newly chosen file or, for a
// built-in one, nowhere.
void SelectSetup(GarageScreen* g, int index, const char* name) {
  GarageScreen::SaveSetupIfChanged(g);
  g->SetupRefresh = 1;
  Config::SetupIndex = index;
  SetName16(Config::SetupName, name ? name : "");
  g->SetupChanged = 0;
  GarageScreen::ApplySetupChoice(g);
}

// Same order as SelectSetup: save under the old choice, then move it. A built-in scheme has no
// file name, so the name is blanked in Config and in the profile's record.
void SelectScheme(GarageScreen* g, int index) {
  GarageScreen::SaveColoursIfChanged(g);
  g->ColoursRebuilt = 1;
  Config::ColoursIndex = index;
  memset(Config::ColoursName, 0, sizeof Config::ColoursName);
  StoreColourRecord(index, "");
  g->ColoursChanged = 0;
  GarageScreen::ApplyColourChoice(g);
}

void PickBuiltInSetup(Screen* owner, intptr_t, intptr_t value) { SelectSetup((GarageScreen*)owner, (int)value, ""); }

// The listed name of a picked file row; null (refused) when it is longer
// than a selection can keep.
const char* PickedName(GarageScreen* g, int kind, intptr_t row) {
  const FileList& list = Files(g, kind);
  // The row number was given out when the list was drawn, so it is checked against the list as it
  // stands now.
  if (row < 0 || row >= list.Count) return nullptr;
  const char* name = list.Entries[row].Name;
  // SetName16 would cut a longer name: a file with twenty characters would be kept as its first
  // fifteen and so point at another file.
  if (strlen(name) <= NameLimit) return name;
  ShowMessage(&g->Head, Text(T_3a_namelong));
  return nullptr;
}

void PickSetupFile(Screen* owner, intptr_t, intptr_t value) {
  GarageScreen* g = (GarageScreen*)owner;
  // Index -1 means a user's file, and the name then says which one.
  if (const char* name = PickedName(g, SETUPS, value)) SelectSetup(g, -1, name);
}

void PickScheme(Screen* owner, intptr_t, intptr_t value) { SelectScheme((GarageScreen*)owner, (int)value); }

void PickColourFile(Screen* owner, intptr_t, intptr_t value) {
  GarageScreen* g = (GarageScreen*)owner;
  const char* name = PickedName(g, COLOURS, value);
  if (!name) return;
  // SetColourScheme saves the old colours, moves the choice and applies it. It clears the change
  // mark only through a successful save, so the mark is reset here.
  GarageScreen::SetColourScheme(name);
  g->ColoursChanged = 0;
}

void NewSetupNamed(Screen* owner, const char* text, intptr_t) {
  GarageScreen* g = (GarageScreen*)owner;
  if (!CheckNewName(g, SETUPS, text, nullptr)) return;
  // Edits pending on the current file are written there first, so they end up both in that file
  // and in the new one.
  GarageScreen::SaveSetupIfChanged(g);
  char path[96];
  FormatCarFilePath(path, sizeof path, text, "set");
  if (!CarSetup::SaveToFile(&g->EditedSetup, path)) {
    ShowMessage(owner, Text(T_3a_cdntsvst));
    return;
  }
  // The choice moves to the new file only after it was written; a failed save leaves the old
  // choice in place.
  Config::SetupIndex = -1;
  SetName16(Config::SetupName, text);
  g->SetupChanged = 0;
  g->FirstSetupRow = 0;
  // Page 1 is the one NewColoursNamed opens, so a new setup leaves it for page 2. Page 0 is left
  // too when the preview car has at most one option; other pages stay as they are.
  if (SetupEditorPage == 1 || (SetupEditorPage == 0 && g->PreviewCar && g->PreviewCar->OptionCount <= 1))
    SetupEditorPage = 2;
  GarageScreen::ScanFiles(g);
  GarageScreen::ApplySetupChoice(g);
}

void NewColoursNamed(Screen* owner, const char* text, intptr_t) {
  GarageScreen* g = (GarageScreen*)owner;
  if (!CheckNewName(g, COLOURS, text, nullptr)) return;
  GarageScreen::SaveColoursIfChanged(g);
  char path[96];
  FormatCarFilePath(path, sizeof path, text, "col");
  // A failed save returns before the choice, the profile's record and the editor page are touched.
  if (!g->EditedColours.Save(path)) return;  // the frame has said "Could not create file :"
  Config::ColoursIndex = -1;
  SetName16(Config::ColoursName, text);
  StoreColourRecord(-1, text);
  g->ColoursChanged = 0;
  SetupEditorPage = 1;
  GarageScreen::ApplyColourChoice(g);
  GarageScreen::ScanFiles(g);
}

void AskNewName(Screen* owner, intptr_t, intptr_t kind) {
  GarageScreen* g = (GarageScreen*)owner;
  // With 254 files listed one more may be made; with 255 the request is refused before a name is
  // asked for.
  if (Files(g, (int)kind).Count >= MaxFiles - 1) {
    ShowMessage(owner, Text(kind == SETUPS ? T_3a_max_sets : T_3a_max_cols));
    return;
  }
  AskText(owner, kind == SETUPS ? NewSetupNamed : NewColoursNamed, Text(kind == SETUPS ? T_3a_namenset : T_3a_namencol),
          NameLimit, 0, "", 0, TEXT_FILE_NAME, nullptr);
}

void DeleteChosen(Screen* owner, intptr_t, intptr_t kind) {
  GarageScreen* g = (GarageScreen*)owner;
  char path[96];
  // If the path can't be built or the file can't be deleted, the choice stays on it and only the
  // message appears.
  if (!FormatCarFilePath(path, sizeof path, ChosenName((int)kind), Extension((int)kind)) || !DeleteFileA(path)) {
    ShowMessage(owner, Text(kind == SETUPS ? T_3a_setnodel : T_3a_colnodel));
    return;
  }
  if (kind == SETUPS) {
    // The mark must go before SelectSetup runs. Config still names the deleted file at that point,
    // and a marked edit would be saved and so create the file again.
    g->SetupChanged = 0;
    SelectSetup(g, 0, "");
  } else {
    // Cleared first for the same reason as with setups: SelectScheme starts with a save under the
    // old name.
    g->ColoursChanged = 0;
    SelectScheme(g, 0);
  }
  GarageScreen::ScanFiles(g);
}

void AskDelete(Screen* owner, intptr_t, intptr_t kind) {
  AskQuestion(owner, DeleteChosen, Text(kind == SETUPS ? T_3a_deletset : T_3a_deletcol), ChosenName((int)kind), 0,
              kind, 1);
}

void RenameSetupTo(Screen* owner, const char* text, intptr_t) {
  GarageScreen* g = (GarageScreen*)owner;
  char old[16];
  // The old name is copied because it is needed for the source path, while Config's own field is
  // overwritten at the end.
  memcpy(old, Config::SetupName, sizeof old);
  if (!CheckNewName(g, SETUPS, text, old)) return;
  // An unchanged name passes CheckNewName through its except argument and leaves nothing to move.
  if (strcmp(text, old) == 0) return;
  // Pending edits go into the file under its old name, so the move carries them along.
  GarageScreen::SaveSetupIfChanged(g);
  char from[96], to[96];
  FormatCarFilePath(from, sizeof from, old, "set");
  FormatCarFilePath(to, sizeof to, text, "set");
  // Never over another file: a name taken in the meantime stays refused.
  const int moved = MoveFileNoReplace(from, to);
  // Zero means the target name exists, a negative result is another failure, and a positive one
  // means the file was moved.
  if (moved == 0) {
    ShowMessage(owner, Text(T_3a_nameused));
  } else if (moved < 0) {
    ShowMessage(owner, Text(T_3a_cdntsvst));
  } else {
    // The index is already -1, as the rename button appears only then. The move changes no
    // contents, so nothing is applied again.
    SetName16(Config::SetupName, text);
  }
  GarageScreen::ScanFiles(g);
}

void AskRename(Screen* owner, intptr_t, intptr_t) {
  AskText(owner, RenameSetupTo, Text(T_3g_newnmset), NameLimit, 0, Config::SetupName, 0, TEXT_FILE_NAME, nullptr);
}

// Fetches the chosen setup or colours again over the edited record. No save is called on the way,
// as that would write the very edits being dropped.
void Undo(Screen* owner, intptr_t, intptr_t kind) {
  GarageScreen* g = (GarageScreen*)owner;
  if (kind == SETUPS) {
    GarageScreen::ApplySetupChoice(g);
    g->SetupChanged = 0;
  } else {
    GarageScreen::ApplyColourChoice(g);
    g->ColoursChanged = 0;
  }
}

void SortAction(Screen* owner, intptr_t flags, intptr_t value) { GarageScreen::OnAction(owner, flags, value); }

// The value reaches the callback as its last argument; the columns pass the kind there, so one
// callback can serve both.
void AddButton(GarageScreen* g, float x0, float y, float x1, TextId text, intptr_t value, ElementCallback callback) {
  AddElement(&g->Head, x0, y, x1, y + 0.06f, value, PtrWord(Text(text)), 0, 0, EK_BUTTON_PARAM, nullptr, callback);
}

// The list rows of one column from y; a scroll list when there are more
// than fit. Returns the y below them.
template <typename Row>
float AddRows(GarageScreen* g, float x0, float x1, float y, int total, int visible, int* first, Row row) {
  const int scroll = total > visible;
  // A list that fits starts at its first row, so a scroll position left from a longer list is
  // dropped.
  if (!scroll) *first = 0;
  // Keeps the last page full after files have gone: with 20 rows and 16 visible, a first row of 6
  // becomes 4.
  if (*first > total - visible && scroll) *first = total - visible;
  const int shown = scroll ? visible : total;
  const float right = scroll ? x1 - 0.03f : x1;
  for (int r = 0; r < shown; ++r, y += 0.06f) row(*first + r, x0, y, right);
  // The loop has moved y below the last row, so the top is found again by going back over the rows
  // shown, 0.96 for sixteen of them.
  if (scroll) AddScrollList(&g->Head, x0, x1 - 0.03f, y - 0.06f * (float)shown, x1, y, first, visible, total);
  return y;
}

}  // namespace

void AddSetupsColumn(GarageScreen* g) {
  const float x0 = 0.75f, x1 = 0.95f;
  Car* car = g->PreviewCar;
  // Without a preview car there are no built-in rows, but the user's files are still listed.
  const int builtIns = car ? car->SetupCount : 0;
  const int files = g->SetupFiles.Count;
  // The sort buttons appear from two files on. The header then moves up by their height, so the
  // rows start at -0.84 either way.
  float y = files >= 2 ? -0.96f : -0.9f;
  AddElement(nullptr, x0, y, x1, y + 0.06f, 0, PtrWord(Text(T_3a_sets_hdr)), 0, 0, EK_LABEL, &TitleGrey, nullptr);
  y += 0.06f;
  if (files >= 2) {
    // Values 6 and 7 are the sort cases of GarageScreen::OnAction.
    AddElement(&g->Head, x0, y, 0.85f, y + 0.05f, 6, PtrWord(Text(T_3a_namesort)), 0, 0, EK_BUTTON, Chosen(GarageFileSort & 2),
               SortAction);
    AddElement(&g->Head, 0.85f, y, x1, y + 0.05f, 7, PtrWord(Text(T_3a_datesort)), 0, 0, EK_BUTTON,
               Chosen(!(GarageFileSort & 2)), SortAction);
    y += 0.06f;
  }
  // Elements get the address of the text, so the copies are static and outlast this call.
  // Seventeen bytes hold sixteen characters and the ending zero.
  static char names[SetupRows][17];
  int slot = 0;
  y = AddRows(g, x0, x1, y, builtIns + files, SetupRows, &g->FirstSetupRow, [&](int i, float rx0, float ry, float rx1) {
    if (i < builtIns) {
      // At most SetupRows rows are drawn in one call, so no buffer is used twice in it.
      char* name = names[slot++ % SetupRows];
      snprintf(name, 17, "%.16s", car->BuiltInSetups[i].Name);
      AddElementLatin(&g->Head, rx0, ry, rx1, ry + 0.06f, i, PtrWord(name), 0, 0, EK_BUTTON_PARAM,
                      Chosen(Config::SetupIndex == i), PickBuiltInSetup);
    } else {
      // Built-in setups come first in the row numbers: with 3 of them, row 5 is file 2, the index
      // PickedName expects.
      const int f = i - builtIns;
      const char* name = g->SetupFiles.Entries[f].Name;
      AddElementLatin(&g->Head, rx0, ry, rx1, ry + 0.06f, f, PtrWord(name), 0, 0, EK_BUTTON_PARAM,
                      Chosen(Config::SetupIndex == -1 && strcmp(name, Config::SetupName) == 0), PickSetupFile);
    }
  });
  y += 0.02f;
  if (g->SetupChanged) {
    AddButton(g, x0, y, 0.85f, T_3a_new_butt, SETUPS, AskNewName);
    AddButton(g, 0.85f, y, x1, T_3a_undo_btn, SETUPS, Undo);
  } else {
    AddButton(g, x0, y, x1, T_3a_new_setb, SETUPS, AskNewName);
  }
  // Delete and rename work on a file, so they are offered only while one is chosen.
  if (Config::SetupIndex == -1) {
    y += 0.06f;
    AddButton(g, x0, y, 0.85f, T_3a_del_butt, SETUPS, AskDelete);
    AddButton(g, 0.85f, y, x1, T_3g_rename_b, SETUPS, AskRename);
  }
}

void AddColoursColumn(GarageScreen* g) {
  const float x0 = -0.95f, x1 = -0.75f;
  Car* car = g->PreviewCar;
  const int schemes = car ? car->ColourCount : 0;
  const int files = g->ColourFiles.Count;
  // The column starts higher when there are more files, at -0.75 for seven and -0.78 from eight
  // on.
  float y = files >= 8 ? -0.78f : files == 7 ? -0.75f : -0.72f;
  AddElement(nullptr, x0, y, x1, y + 0.06f, 0, PtrWord(Text(T_3a_cols_hdr)), 0, 0, EK_LABEL, &TitleGrey, nullptr);
  y += 0.06f;
  const float w = 0.0667f;
  for (int i = 0; i < schemes; ++i) {
    // Three swatches to a row: scheme 4 falls in the second column of the second row.
    const float sx = x0 + w * (float)(i % 3), sy = y + 0.06f * (float)(i / 3);
    const ColourScheme& s = car->ColourSchemes[i];
    AddElement(&g->Head, sx, sy, sx + w * 0.75f, sy + 0.06f, i, 0, 0, 0, EK_COLOURED_BUTTON, &s.First[0], PickScheme);
    const Colour4& bar = s.First[1];
    // Packs the second colour as opaque ARGB: red 255, green 128, blue 0 gives 0xFFFF8000.
    const uint32_t argb = 0xFF000000u | (uint32_t)bar.R << 16 | (uint32_t)bar.G << 8 | bar.B;
    AddElement(nullptr, sx + w * 0.75f, sy + 0.005f, sx + w * 0.95f, sy + 0.055f, (intptr_t)argb, 0, 0, 0,
               EK_COLOUR_RECT, nullptr, nullptr);
    // The chosen scheme is underlined in white along the bottom of its cell.
    if (Config::ColoursIndex == i)
      AddElement(nullptr, sx, sy + 0.05f, sx + w * 0.95f, sy + 0.06f, (intptr_t)0xFFFFFFFFu, 0, 0, 0, EK_COLOUR_RECT,
                 nullptr, nullptr);
  }
  // Rounds up, so 7 schemes take 3 rows.
  const int swatchRows = (schemes + 2) / 3;
  y += 0.06f * (float)swatchRows;
  // Swatches and files share twelve rows: 3 rows of swatches leave 9 for files. At least one file
  // row remains however many schemes the car has.
  int room = ColourRows - swatchRows;
  if (room < 1) room = 1;
  y = AddRows(g, x0, x1, y, files, room, &g->FirstColourRow, [&](int f, float rx0, float ry, float rx1) {
    const char* name = g->ColourFiles.Entries[f].Name;
    AddElementLatin(&g->Head, rx0, ry, rx1, ry + 0.06f, f, PtrWord(name), 0, 0, EK_BUTTON_PARAM,
                    Chosen(Config::ColoursIndex == -1 && strcmp(name, Config::ColoursName) == 0), PickColourFile);
  });
  y += 0.02f;
  if (Config::ColoursIndex == -1) {
    AddButton(g, x0, y, -0.85f, T_3a_new_butt, COLOURS, AskNewName);
    AddButton(g, -0.85f, y, x1, T_3a_del_butt, COLOURS, AskDelete);
    if (g->ColoursChanged) AddButton(g, x0, y + 0.06f, x1, T_3a_undo_btn, COLOURS, Undo);
  } else {
    AddButton(g, x0, y, x1, T_3a_new_colb, COLOURS, AskNewName);
  }
}
