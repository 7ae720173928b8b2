/*
 * Lists the replay files on disk and lets the user sort, filter, play, rename and delete them.
 * Rebuild scans the folders and looks for the current replay by kind and name, while Select stores
 * each choice as the current replay, which is how a selection survives a new scan. Update draws
 * the list and attaches the click handlers, which change the state and mostly end in Rebuild,
 * Select or Play. Play closes the screen and then passes the chosen name to the callback for its
 * kind. Sort order and filter are globals, so they outlast the screen.
 */
#include "screens/replays_screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "race/race_length.h"
#include "race/replay_files.h"
#include "race/single_replay.h"
#include "screens/track_screen.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "ui/ui_elements.h"
#include "world/track_table.h"

int ReplayKindFilter = 0;
int ReplaySortOrder = 0;

namespace {

const char* const SprPattern = "data\\spr\\*.spr";
const char* const MprPattern = "data\\mpr\\*.mpr";

// Filter 2 lists only multiplayer files and filter 1 none; just the mixed list has to ask the
// entry's mark. The entry must be a valid index.
int IsMultiplayer(const ReplaysScreen& s, int entry) {
  return ReplayKindFilter == 2 || (ReplayKindFilter == 0 && s.Files.Entries[entry].Mark);
}

// The kind picks both folder and extension, so one name can exist once in each kind without a
// clash.
void ReplayPath(char* out, int size, int multiplayer, const char* name) {
  snprintf(out, size, multiplayer ? "data\\mpr\\%s.mpr" : "data\\spr\\%s.spr", name);
}

// The cast holds only while Head sits at the very start of ReplaysScreen.
ReplaysScreen* Of(Screen* s) { return (ReplaysScreen*)s; }

void RowClicked(Screen* owner, intptr_t, intptr_t entry) { Of(owner)->Select((int)entry); }
void SortClicked(Screen* owner, intptr_t, intptr_t order) {
  ReplaySortOrder = (int)order;
  Of(owner)->Rebuild();
}
// If the new filter hides the current replay, nothing is selected, but it stays the current one
// and is selected again when a later filter shows it.
void KindClicked(Screen* owner, intptr_t, intptr_t kind) {
  ReplayKindFilter = (int)kind;
  Of(owner)->Rebuild();
}
void PlayClicked(Screen* owner, intptr_t, intptr_t) { Of(owner)->Play(); }
void CancelClicked(Screen* owner, intptr_t, intptr_t) { Screen::Close(owner); }

void DeleteConfirmed(Screen* owner, intptr_t, intptr_t) {
  ReplaysScreen* s = Of(owner);
  // This runs as the answer to a question asked earlier, so the selection is tested again before
  // it is used as an index.
  if (s->Selected < 0) return;
  char path[96];
  ReplayPath(path, sizeof path, IsMultiplayer(*s, s->Selected), s->Files.Entries[s->Selected].Name);
  if (!DeleteFileA(path)) ShowMessage(owner, Text(T_3g_repnodel));
  // The list is read anew even after a failed delete. After a successful one the current replay
  // matches no entry, so nothing is selected.
  s->Rebuild();
}

void DeleteClicked(Screen* owner, intptr_t, intptr_t) {
  ReplaysScreen* s = Of(owner);
  if (s->Selected < 0) return;
  AskQuestion(owner, DeleteConfirmed, Text(T_3g_deletrep), s->Files.Entries[s->Selected].Name, 0, 0, 1);
}

void NewNameGiven(Screen* owner, const char* text, intptr_t) {
  ReplaysScreen* s = Of(owner);
  if (s->Selected < 0) return;
  char name[ReplayNameSize];
  CopyStringPadded(name, text ? text : "", sizeof name);
  StripFileNameChars(name);
  // Tested after the stripping, because a name made only of forbidden characters becomes empty
  // there.
  if (!name[0]) {
    ShowMessage(owner, "Can't create unnamed replay");
    return;
  }
  const int multiplayer = IsMultiplayer(*s, s->Selected);
  char from[96], to[96];
  ReplayPath(from, sizeof from, multiplayer, s->Files.Entries[s->Selected].Name);
  ReplayPath(to, sizeof to, multiplayer, name);
  // A file of the new name, even one made just now, is never replaced.
  const int moved = FileExists(to) ? 0 : MoveFileNoReplace(from, to);
  // Zero means the name is taken, whether FileExists saw it or the move found it; a negative
  // result is a system failure, explained by errno.
  if (moved == 0) {
    ShowMessage(owner, Text(T_3a_nameused));
    return;
  }
  if (moved < 0) {
    ShowMessage(owner, ReplaySystemErrorText(errno));
    return;
  }
  // The new name becomes the current replay before the scan, so that Rebuild finds and selects the
  // renamed file.
  SetCurrentReplay(multiplayer ? ReplayKindMPR : ReplayKindSPR, name);
  s->Rebuild();
}

void RenameClicked(Screen* owner, intptr_t, intptr_t) {
  ReplaysScreen* s = Of(owner);
  if (s->Selected < 0) return;
  AskText(owner, NewNameGiven, Text(T_3g_newnmrep), ReplayNameSize, 0, s->Files.Entries[s->Selected].Name, 0,
          TEXT_FILE_NAME, nullptr);
}

// Lines beyond the maximum are dropped without notice.
void AddLine(ReplaysScreen* s, const char* text) {
  if (s->SummaryLines < ReplaysScreen::MaxSummaryLines)
    CopyStringPadded(s->Summary[s->SummaryLines++], text, sizeof s->Summary[0]);
}

}  // namespace

Screen* ReplaysScreen::Create(Screen* parent, ReplayChosenCallback onSPR, ReplayChosenCallback onMPR) {
  ReplaysScreen* s = new (std::nothrow) ReplaysScreen();
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, HandleEvent, "replays", 1);
  s->OnSPR = onSPR;
  s->OnMPR = onMPR;
  s->Owner = parent;
  s->Rebuild();
  SetCurrentScreen(&s->Head);
  return &s->Head;
}

Screen* OpenReplaysScreen(Screen* parent, ReplayChosenCallback onSPR, ReplayChosenCallback onMPR) {
  // A parent holds one child at a time; the test comes before Create so that no screen is made
  // without a place for it.
  if (!parent || parent->Child) return nullptr;
  return Screen::SetChild(parent, ReplaysScreen::Create(parent, onSPR, onMPR));
}

void ReplaysScreen::Rebuild() {
  const char* first = ReplayKindFilter == 2 ? MprPattern : SprPattern;
  const char* second = ReplayKindFilter == 0 ? MprPattern : nullptr;
  Files.Scan(first, ReplaySortOrder, ReplayNameSize, nullptr, 0, second);
  // With filter 2 the multiplayer pattern is scanned as the first one, so its entries get their
  // mark here.
  if (ReplayKindFilter == 2) Files.MarkAll();
  FirstRow = 0;
  // This must be reset before the search below: Select treats the entry already selected as a
  // request to play, so a mere rebuild could start a replay.
  Selected = -1;
  SummaryLines = 0;
  for (int i = 0; i < Files.Count; ++i) {
    const int kind = IsMultiplayer(*this, i) ? ReplayKindMPR : ReplayKindSPR;
    if (kind != CurrentReplayKind() || strcmp(Files.Entries[i].Name, CurrentReplayName())) continue;
    Select(i);
    if (i >= MaxRows + 1) FirstRow = i - (MaxRows - 1);
    break;
  }
}

// The first click on a row selects it and fills the summary; a second click on the same row plays
// it.
void ReplaysScreen::Select(int entry) {
  if (entry < 0 || entry >= Files.Count) return;
  if (entry == Selected) {
    Play();
    return;
  }
  Selected = entry;
  SummaryLines = 0;
  const char* name = Files.Entries[entry].Name;
  const int multiplayer = IsMultiplayer(*this, entry);
  // Stored before the file is read, so even an unreadable replay stays selected after a rebuild
  // and can be renamed or deleted.
  SetCurrentReplay(multiplayer ? ReplayKindMPR : ReplayKindSPR, name);
  ReplayInfo info;
  const char* failure = multiplayer ? "Multiplayer replays are not played yet" : ReadSPRInfo(name, &info);
  char line[128];
  if (failure) {
    const size_t n = strlen(failure);
    // A failure text ending in a colon gets the replay name after it: "Cannot open:" for lap1
    // becomes "Cannot open: lap1".
    if (n && failure[n - 1] == ':') snprintf(line, sizeof line, "%s %s", failure, name);
    else snprintf(line, sizeof line, "%s", failure);
    AddLine(this, line);
    return;
  }
  snprintf(line, sizeof line, "^7%s", name);
  AddLine(this, line);
  // For an unknown track both the track line and the light line are left out, and the summary goes
  // on with the kind.
  const int row = FindTrackInfo(info.Track, nullptr);
  if (row >= 0) {
    char track[64];
    FormatTrackName(track, sizeof track, TrackTable[row].Name, info.Configuration, 0);
    snprintf(line, sizeof line, "%s%s", track, info.Reversed ? " REV" : "");
    AddLine(this, line);
    FormatLightSchemeName(line, sizeof line, row, info.Weather);
    AddLine(this, line);
  }
  char kind[48];
  if (info.HotLapOption) snprintf(kind, sizeof kind, "%s", Text(T_3a_hlselect));
  else if (info.PlayerCount > 1)
    snprintf(kind, sizeof kind, "%s (%d)", multiplayer ? Text(T_3a_tit_mply) : Text(T_3a_spselect), info.PlayerCount);
  else snprintf(kind, sizeof kind, "%s", multiplayer ? Text(T_3a_tit_mply) : Text(T_3a_spselect));
  AddLine(this, kind);
  char length[48];
  FormatRaceLengthText(length, sizeof length, info.RaceLength);
  snprintf(line, sizeof line, "%s, %s", length, FormatWindText(info.Wind));
  AddLine(this, line);
  // The precision stops after 16 characters, so the version field need not end in a zero when
  // full.
  snprintf(line, sizeof line, "KVO %.16s", info.Version);
  AddLine(this, line);
}

void ReplaysScreen::Play() {
  if (Selected < 0 || Selected >= Files.Count) return;
  const char* name = Files.Entries[Selected].Name;
  // The name needs room for its final zero. A longer one is refused and not cut, since the cut
  // name would mean a different file.
  if (strlen(name) >= ReplayNameSize) {
    ShowMessage(&Head, ReplayNameTooLong);
    return;
  }
  char chosen[ReplayNameSize];
  CopyStringPadded(chosen, name, sizeof chosen);
  const int multiplayer = IsMultiplayer(*this, Selected);
  // Owner, callback and name are all taken into locals before Close, so nothing is read from this
  // screen once it is closed.
  Screen* owner = Owner;
  ReplayChosenCallback callback = multiplayer ? OnMPR : OnSPR;
  Screen::Close(&Head);
  if (callback) callback(owner, chosen);
}

Screen* ReplaysScreen::Update(Screen* screen) {
  ReplaysScreen* s = Of(screen);
  // The screen is freed here, on the update after it stopped being alive, and the null result
  // tells the caller that it is gone.
  if (!screen->Alive) {
    delete s;
    return nullptr;
  }
  Screen::RunChild(screen);
  // While the screen is blocked, no elements are added in this pass.
  if (Screen::CheckBlocked(screen)) return screen;
  static const TextId Titles[3] = {T_3g_repl_sel, T_3a_tit_sprs, T_3a_tit_mprs};
  AddTitleBar(Text(Titles[ReplayKindFilter >= 0 && ReplayKindFilter <= 2 ? ReplayKindFilter : 0]), 0, 0.3f, 0);
  AddElement(screen, 0.35f, -0.95f, 0.5f, -0.87f, 0, PtrWord(Text(T_3a_namesort)), 0, 0, EK_BUTTON_PARAM,
             ReplaySortOrder == 0 ? &TextSelected : &TextUnselected, SortClicked);
  AddElement(screen, 0.5f, -0.95f, 0.65f, -0.87f, 1, PtrWord(Text(T_3a_datesort)), 0, 0, EK_BUTTON_PARAM,
             ReplaySortOrder == 1 ? &TextSelected : &TextUnselected, SortClicked);
  float y = -0.87f;
  for (int i = s->FirstRow; i < s->Files.Count && i < s->FirstRow + MaxRows; ++i, y += 0.06f) {
    const FileListEntry& e = s->Files.Entries[i];
    // The parameter is the index in the whole list, not the visible row: with FirstRow 10 the
    // third row passes 12 to RowClicked.
    AddElementLatin(screen, -0.95f, y, -0.2f, y + 0.06f, i, PtrWord(e.Name), 0, 0, EK_BUTTON_PARAM,
                    i == s->Selected ? &TextSelected : &TextUnselected, RowClicked);
    if (ReplayKindFilter == 0)
      AddElement(nullptr, -0.2f, y, -0.1f, y + 0.06f, 0, PtrWord(e.Mark ? "MPR" : "SPR"), 0, 0, EK_LABEL,
                 &TextUnselected, nullptr);
    AddElement(nullptr, -0.1f, y, 0.1f, y + 0.06f, 0, PtrWord(e.Date), 0, 0, EK_LABEL, &TextUnselected, nullptr);
  }
  if (s->Files.Count > MaxRows)
    AddScrollList(screen, -0.95f, 0.1f, -0.87f, 0.15f, -0.87f + 0.06f * MaxRows, &s->FirstRow, MaxRows,
                  s->Files.Count);
  static const char* const Kinds[3] = {"ALL", "SPR", "MPR"};
  // The index is also the filter value passed to KindClicked, so the order of Kinds must match the
  // filter's meaning.
  for (int k = 0; k < 3; ++k)
    AddElement(screen, 0.2f + 0.15f * k, 0.75f, 0.34f + 0.15f * k, 0.82f, k, PtrWord(Kinds[k]), 0, 0,
               EK_BUTTON_PARAM, ReplayKindFilter == k ? &TextSelected : &TextUnselected, KindClicked);
  if (s->Selected >= 0)
    AddElement(screen, -0.6f, 0.83f, -0.4f, 0.95f, 0, PtrWord(Text(T_3g_play_btn)), 0, 0, EK_COLOURED_BUTTON,
               &ButtonGreen, PlayClicked);
  AddBackButton(screen, 0, CancelClicked, Text(T_3a_cancelbt));
  if (s->Selected >= 0 && s->SummaryLines) {
    float ly = -0.6f;
    for (int i = 0; i < s->SummaryLines; ++i, ly += 0.07f)
      AddElement(nullptr, 0.2f, ly, 0.98f, ly + 0.07f, 0, PtrWord(s->Summary[i]), 0, 0, EK_LABEL, &TextUnselected,
                 nullptr);
    // The buttons follow the last summary line: after a single failure line ly is -0.53, and they
    // start at -0.48.
    AddElement(screen, 0.2f, ly + 0.05f, 0.45f, ly + 0.13f, 0, PtrWord(Text(T_3a_del_butt)), 0, 0, EK_BUTTON_PARAM,
               &TextUnselected, DeleteClicked);
    AddElement(screen, 0.5f, ly + 0.05f, 0.75f, ly + 0.13f, 0, PtrWord(Text(T_3g_rename_b)), 0, 0, EK_BUTTON_PARAM,
               &TextUnselected, RenameClicked);
  }
  return screen;
}

// Mouse events go to the elements that Update added, while keys act directly; the Enter key does
// nothing without a selection because Play checks for one.
void ReplaysScreen::HandleEvent(Screen* screen, int kind, void* event) {
  if (kind == INPUT_MOUSE) {
    HandleElementMouse(screen, (MouseEvent*)event);
    return;
  }
  if (kind != INPUT_KEY) return;
  switch (*(int*)event) {
    case 13: Of(screen)->Play(); break;
    case 27:
    case 'Q':
    case 'X': Screen::Close(screen); break;
    case 'H': ShowMessageHistory = !ShowMessageHistory; break;
    case 'T': OpenCommandEntry(screen, nullptr); break;
    case 111:
    case 191: OpenCommandEntry(screen, "/"); break;
    default: break;
  }
}
