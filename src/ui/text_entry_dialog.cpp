// The text entry dialog: typed text, and the file dialog for loading,
// choosing, saving, renaming and deleting files.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/text_commands.h"
#include "frame/text_helpers.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screens/fkey_messages.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/font.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/ui_elements.h"

// The single instance is reused for every question, so AskText must set or clear whatever an
// earlier use left behind.
TextEntryDialog TheTextEntryDialog;

enum { ShownRows = 16 };

// Both tests rely on the order of the type values: a type added after TEXT_LOAD_FILE gets
// file-name mode and the date column.
static int IsFileType(int type) { return type == TEXT_FILE_NAME || type >= TEXT_LOAD_FILE; }
static int HasDates(int type) { return type >= TEXT_LOAD_FILE; }

// If the parent already has a child, that child is returned and the new question, with its
// callback, is dropped. Otherwise the shared dialog is filled, linked under the parent and made
// current.
Screen* AskText(Screen* screen, ResultCallback onResult, const char* prompt, int limit, intptr_t userValue,
                const char* initialText, int fixedLength, int type, const char* pathFormat) {
  if (!screen) return nullptr;
  if (screen->Child) return screen->Child;
  TextEntryDialog& d = TheTextEntryDialog;
  Screen::Init(&d.Head, screen, TextEntryDialog::Frame, TextEntryDialog::Input, nullptr, 0);
  // A prompt too long for the buffer is left out whole, not cut.
  if (!prompt || strlen(prompt) >= DialogTextSize) d.Prompt[0] = 0;
  else strcpy(d.Prompt, prompt);
  d.Box.Init(limit, initialText, fixedLength, IsFileType(type));
  memset(d.ListPrefix, 0, sizeof d.ListPrefix);
  // A fixed start of 1 to 7 characters also filters the file list: "abc_x" with fixedLength 4
  // lists names matching "abc_*".
  if (initialText && fixedLength >= 1 && fixedLength <= 7) snprintf(d.ListPrefix, sizeof d.ListPrefix, "%.*s", fixedLength, initialText);
  d.OldName[0] = 0;
  d.Type = (uint8_t)type;
  d.UserValue = userValue;
  d.PathFormat = pathFormat;
  d.OnResult = onResult;
  d.SortByDate = type == TEXT_SAVE_FILE && !initialText ? 0 : 1;
  // State must be cleared before the scan below, because RefreshFileList sets it to 6 when a load
  // dialog finds no files.
  d.State = 0;
  d.FirstRow = 0;
  FKeyInsertMode = 1;
  if (pathFormat) {
    d.KeyboardShown = 0;
    d.RefreshFileList();
  } else {
    d.Files.Clear();
  }
  Screen::SetChild(screen, &d.Head);
  SetCurrentScreen(&d.Head);
  // Closing comes after linking, since Close undoes the link through Head.Parent. The callback is
  // not called, and the returned dialog is already dead.
  if (DedicatedMode >= 2) d.Close();
  return &d.Head;
}

void OpenCommandEntry(Screen* screen, const char* initialText) {
  if (!CommandFloodCheck()) return;
  // A fixedLength of -1 locks all of the initial text, so the user can only type behind it.
  AskText(screen, ExecuteTextCommand, Text(T_3a_entermsg), 96, 0, initialText, initialText ? -1 : 0, TEXT_PLAIN,
          nullptr);
}

void SetKeyboardCodePage(Screen*, intptr_t, intptr_t index) {
  // Zero used pages counts as one, so the result is then page 0.
  int last = (UsedCodePages > 0 ? UsedCodePages : 1) - 1;
  KeyboardCodePage = index < 0 ? 0 : index > last ? last : (int)index;
}

// A path of the dialog's format with a name; 0 when the name could leave its folder.
static int PathOf(const TextEntryDialog& d, const char* name, char* path, int size) {
  if (!d.PathFormat || !IsPlainFileName(name)) return 0;
  snprintf(path, (size_t)size, d.PathFormat, name);
  return 1;
}

// Works in name order alone, and keeps seven rows above the match where it can. With 40 files, a
// match at 20 gives FirstRow 13; a match at 38 would give 31 and is held to 40 - 16 = 24.
void TextEntryDialog::ScrollToMatch() {
  if (SortByDate || Files.Count <= ShownRows) return;
  int i = Files.FindPrefix(Box.Markup);
  if (i < 0) return;
  int row = i - 7, last = Files.Count - ShownRows;
  FirstRow = row < 0 ? 0 : row > last ? last : row;
}

void TextEntryDialog::RefreshFileList() {
  if (!PathFormat) return;
  char stem[16], pattern[260];
  snprintf(stem, sizeof stem, "%s*", ListPrefix);
  // The wildcard takes the place of the name in PathFormat, so the scan covers the same folder and
  // ending that PathOf builds paths for.
  snprintf(pattern, sizeof pattern, PathFormat, stem);
  Files.Scan(pattern, SortByDate, Box.MaxLength, nullptr, 0, nullptr);
  if (Type == TEXT_LOAD_FILE && Files.Count == 0) State = 6;
  ScrollToMatch();
}

// Clearing the parent's Child is what lets AskText open another dialog there. The text and the
// callback stay in place.
void TextEntryDialog::Close() {
  FKeyInsertMode = 0;
  PendingFKeyMessage = 0;
  Head.Alive = 0;
  if (Head.Parent) Head.Parent->Child = nullptr;
  SetCurrentScreen(Head.Parent);
}

// Ignores case, like the row highlight; Frame offers Rename and Delete only for a name found here.
static int ListedName(const TextEntryDialog& d, const char* text) {
  for (int i = 0; i < d.Files.Count; ++i)
    if (strcasecmp(d.Files.Entries[i].Name, text) == 0) return 1;
  return 0;
}

// Moves the dialog between its states: 0 entering text, 1 typing the new name for a rename, 2
// asking to delete, 3 asking to overwrite, 4 to 7 showing a message. A value of 0 means cancel or
// no. OK and Enter send UserValue + 1, so a user value of 0 is not taken for cancel.
void TextEntryDialog::Finish(intptr_t value) {
  char path[260], other[260];
  // Cancelling a rename brings the old name back, and cancelling a question returns to the entry.
  // In state 0 and in the message states it closes the dialog without a callback.
  if (value == 0) {
    if (State == 1) {
      CopyStringPadded(Box.Markup, OldName, Box.MaxLength);
      Box.SetFromMarkup(0);
      State = 0;
    } else if (State == 2 || State == 3) {
      State = 0;
    } else {
      Close();
    }
    return;
  }
  // The new name was taken, so the user goes back to typing another one.
  if (State == 4) {
    State = 1;
    return;
  }
  if (State == 5 || State == 7) {
    State = 0;
    return;
  }
  if (State == 6) {
    Close();
    return;
  }
  // Trimming comes first because the path, the existence tests and the accepted text all read the
  // rebuilt Markup.
  Box.Trim();
  const char* text = Box.Markup;
  int havePath = PathOf(*this, text, path, sizeof path);
  if (State == 1) {
    if (havePath && FileExists(path)) {
      State = 4;
      return;
    }
    // A file made under the new name since the look above is never replaced.
    if (havePath && PathOf(*this, OldName, other, sizeof other) && MoveFileNoReplace(other, path) == 0) {
      State = 4;
      return;
    }
    State = 0;
    RefreshFileList();
    return;
  }
  if (State == 2) {
    if (havePath) DeleteFileA(path);
    // State is reset before the refresh, so that deleting the last file of a load dialog can leave
    // it in state 6.
    State = 0;
    RefreshFileList();
    return;
  }
  // A yes to the overwrite question arrives with State 3, skips both tests and goes on to the
  // acceptance below.
  if (Type == TEXT_SAVE_FILE && State == 0) {
    // Nothing was typed behind the fixed part, so there is no name to save under.
    if (Box.Length() <= Box.FixedStart) {
      State = 7;
      return;
    }
    if (havePath && FileExists(path)) {
      State = 3;
      return;
    }
  }
  if (Type == TEXT_LOAD_FILE && !(havePath && FileExists(path))) {
    State = 5;
    return;
  }
  // The callback may open this same dialog again, which clears Box and replaces OnResult, so the
  // text is copied first. Close must also run before the call; otherwise AskText would find the
  // parent still occupied and return the old child.
  char accepted[TextBoxCells];
  memcpy(accepted, Box.Markup, sizeof accepted);
  Screen* parent = Head.Parent;
  ResultCallback onResult = OnResult;
  Close();
  if (onResult) onResult(parent, accepted, value - 1);
}

// Holds the addresses of the name slots, not the names, so a name set later is seen through the
// table.
static const char* const* const kCodePageSlots[MaxUsedCodePages] = {
    &CodePageNames[0], &CodePageNames[1], &CodePageNames[2], &CodePageNames[3],
    &CodePageNames[4], &CodePageNames[5], &CodePageNames[6]};

// The codes are those that Frame and AddFileRows give their buttons: 0 to 8 colours, 9 and 10 the
// sort order, 11 rename, 12 delete, -1 the code page, -2 the keyboard.
void TextEntryDialog::Button(int code) {
  if (code >= 0 && code <= 8) {
    Box.CurrentColour = (uint8_t)code;
  } else if (code == 9 || code == 10) {
    SortByDate = code == 10;
    RefreshFileList();
  } else if (code == 11) {
    Box.Trim();
    // Taken after the trim, this is the name Finish renames from, and the one it restores on
    // cancel.
    CopyStringPadded(OldName, Box.Markup, sizeof OldName);
    State = 1;
  } else if (code == 12) {
    Box.Trim();
    State = 2;
  } else if (code == -2) {
    KeyboardShown = !KeyboardShown;
  } else if (code == -1) {
    int pages = UsedCodePages > 0 ? UsedCodePages : 1;
    AskChoice(&Head, SetKeyboardCodePage, Text(T_3g_seldefcp), kCodePageSlots, pages, 0, KeyboardCodePage);
  }
}

// The first click on a row copies its name into the box; a click on the row already in the box
// accepts it like OK.
void TextEntryDialog::PickChoice(int index) {
  if (index < 0 || index >= Files.Count) return;
  const char* name = Files.Entries[index].Name;
  if (strcasecmp(name, Box.Markup) != 0) {
    CopyStringPadded(Box.Markup, name, Box.MaxLength);
    Box.SetFromMarkup(0);
  } else {
    Finish(UserValue + 1);
  }
}

void TextEntryDialog::KeyButton(int code) { Box.HandleKey(code); }

// The cast holds only while Head is the first member and the screen belongs to this dialog.
static TextEntryDialog* Of(Screen* s) { return (TextEntryDialog*)s; }
static void FinishButton(Screen* owner, intptr_t, intptr_t value) { Of(owner)->Finish(value); }
static void DialogButton(Screen* owner, intptr_t, intptr_t value) { Of(owner)->Button((int)value); }
// The row number comes in the middle argument, where AddFileRows passes i; the other handlers use
// the last one.
static void ListButton(Screen* owner, intptr_t index, intptr_t) { Of(owner)->PickChoice((int)index); }
static void KeyboardButton(Screen* owner, intptr_t, intptr_t code) { Of(owner)->KeyButton((int)code); }

// Indexed by State, so the order must follow the states. Entry 0 is not shown, as Frame uses the
// caller's prompt there.
static const TextId kStatePrompts[8] = {T_3a_entermsg, T_3g_newnamef, T_3g_deleteex, T_3a_overwrex,
                                        T_3g_filealre, T_3g_cnotfind, T_3g_nofilesl, T_3a_nosvnonm};

// Lays out characters 32 to 255 in 14 rows of 16. 'A', 65, is 33 places in: row 2, column 1.
// Characters without a drawable glyph get an empty cell with no handler.
static void AddKeyboard(TextEntryDialog& d) {
  SelectCodePage(KeyboardCodePage);
  for (int c = 32; c < 256; ++c) {
    int r = (c - 32) / 16, col = (c - 32) % 16;
    float x0 = -0.3f + 0.0375f * (float)col, y0 = -0.18f + 0.045f * (float)r;
    const CodePageEntry& e = CodePageLookup((unsigned char)c);
    int usable = e.Glyph && e.Glyph != MissingGlyph && e.Glyph < GlyphCount && Glyphs[e.Glyph].PointCount > 0;
    if (usable)
      AddElement(&d.Head, x0, y0, x0 + 0.0375f, y0 + 0.045f, c, e.Glyph, e.Accent, e.Raised, EK_GLYPH, &Black,
                 KeyboardButton);
    else
      AddElement(nullptr, x0, y0, x0 + 0.0375f, y0 + 0.045f, c, 0, 0, 0, EK_GLYPH, &Black, nullptr);
  }
}

static void AddFileRows(TextEntryDialog& d) {
  int dates = HasDates(d.Type);
  float x0 = dates ? -0.4f : -0.3f, x1 = dates ? 0.4f : 0.3f;
  if (dates) {
    AddElement(&d.Head, -0.4f, -0.18f, 0.1f, -0.12f, 9, PtrWord(Text(T_3a_namesort)), 0, 0, EK_BUTTON,
               d.SortByDate ? &TextUnselected : &TextSelected, DialogButton);
    AddElement(&d.Head, 0.1f, -0.18f, 0.4f, -0.12f, 10, PtrWord(Text(T_3a_datesort)), 0, 0, EK_BUTTON,
               d.SortByDate ? &TextSelected : &TextUnselected, DialogButton);
  } else {
    AddElement(&d.Head, x0, -0.18f, x1, -0.12f, 9, PtrWord(Text(T_3a_namesort)), 0, 0, EK_BUTTON, &TextSelected,
               DialogButton);
  }
  int count = d.Files.Count;
  // The list may have shrunk since the last scroll. The order of the two tests matters: 10 files
  // give -6 first, which the second raises to 0.
  if (d.FirstRow > count - ShownRows) d.FirstRow = count - ShownRows;
  if (d.FirstRow < 0) d.FirstRow = 0;
  // Names and dates are added with page 0 selected. The setting is global, so the old value is put
  // back after the loop.
  int kept = TranslationCodePage;
  TranslationCodePage = 0;
  float right = count > ShownRows ? x1 - 0.03f : x1;
  for (int k = 0; k < ShownRows && d.FirstRow + k < count; ++k) {
    int i = d.FirstRow + k;
    const FileListEntry& f = d.Files.Entries[i];
    float y = -0.09f + 0.06f * (float)k;
    // The same comparison as in PickChoice, so the highlighted row is the one where the next click
    // accepts.
    const Colour4* c = strcasecmp(f.Name, d.Box.Markup) == 0 ? &TextSelected : &TextUnselected;
    AddElement(&d.Head, x0, y, dates ? 0.1f : right, y + 0.06f, 0, PtrWord(f.Name), i, 0, EK_LABEL, c, ListButton);
    if (dates) AddElement(nullptr, 0.1f, y, right, y + 0.06f, 0, PtrWord(f.Date), 0, 0, EK_LABEL_RIGHT, c, nullptr);
  }
  TranslationCodePage = kept;
  if (count > ShownRows)
    AddScrollList(&d.Head, x0, x1 - 0.03f, -0.09f, x1, -0.09f + 0.06f * (float)ShownRows, &d.FirstRow, ShownRows, count);
}

// Adds the dialog's elements anew on each call, according to State. Returns null once the dialog
// is closed.
Screen* TextEntryDialog::Frame(Screen* screen) {
  TextEntryDialog& d = *Of(screen);
  if (!screen->Alive) {
    FKeyInsertMode = 0;
    PendingFKeyMessage = 0;
    return nullptr;
  }
  // Function-key text that fits completely is accepted at once, as if Enter were pressed. Finish
  // may close the dialog or just change its state, hence the look at Alive.
  if (!screen->Child && d.Box.InsertFKeyText()) {
    d.Finish(d.UserValue + 1);
    return screen->Alive ? screen : nullptr;
  }
  Screen::RunChild(screen);
  if (Screen::CheckBlocked(screen)) return screen;
  int listed = d.Files.Count > 0 && d.PathFormat;
  float bottom = -0.18f;
  // The backdrop ends 0.03 below its content. Five files give -0.18 + 0.12 + 0.30 = 0.24, and
  // their last row ends at 0.21.
  if (d.State >= 2) bottom = -0.18f;
  else if (d.KeyboardShown) bottom = 0.48f;
  else if (listed) bottom = -0.18f + 0.12f + 0.06f * (float)(d.Files.Count < ShownRows ? d.Files.Count : ShownRows);
  AddDialogBackdrop(-0.48f, bottom);
  const char* prompt = d.State == 0 ? d.Prompt : Text(kStatePrompts[d.State & 7]);
  AddElement(nullptr, -0.4f, -0.45f, 0.4f, -0.37f, 0, PtrWord(prompt), -1, 0, EK_TEXT_LINE, &Black, nullptr);
  if (d.State != 6) {
    int cursor = d.State <= 1 ? d.Box.CursorInMarkup : -1;
    AddElementLatin(nullptr, -0.4f, -0.37f, 0.4f, -0.29f, 0, PtrWord(d.Box.Markup), cursor, 0,
                    d.Type == TEXT_HIDDEN ? EK_HIDDEN_LINE : EK_TEXT_LINE, &Green, nullptr);
  }
  if (d.State <= 1) {
    AddElement(screen, -0.3f, -0.29f, -0.1f, -0.21f, 0, PtrWord(Text(T_3a_cancelbt)), 0, 0, EK_BUTTON_PARAM,
               &ButtonRed, FinishButton);
    AddElement(screen, 0.1f, -0.29f, 0.3f, -0.21f, d.UserValue + 1, PtrWord(Text(T_3a_capitlok)), 0, 0,
               EK_BUTTON_PARAM, &ButtonGreen, FinishButton);
  } else if (d.State <= 3) {
    AddElement(screen, -0.3f, -0.29f, -0.1f, -0.21f, 0, PtrWord(Text(T_3a_small_no)), 0, 0, EK_BUTTON_PARAM,
               &ButtonRed, FinishButton);
    AddElement(screen, 0.1f, -0.29f, 0.3f, -0.21f, 1, PtrWord(Text(T_3a_smallyes)), 0, 0, EK_BUTTON_PARAM,
               &ButtonGreen, FinishButton);
  } else {
    AddElement(screen, -0.1f, -0.29f, 0.1f, -0.21f, 1, PtrWord(Text(T_3a_capitlok)), 0, 0, EK_BUTTON_PARAM,
               &ButtonGreen, FinishButton);
  }
  // These controls take the place of the Rename and Delete buttons, which is why those are left
  // out while Ctrl is held.
  if (d.State <= 1 && (CtrlHeld || d.KeyboardShown)) {
    int page = KeyboardCodePage >= 0 && KeyboardCodePage < MaxUsedCodePages ? KeyboardCodePage : 0;
    AddElement(screen, -0.08f, -0.29f, 0.05f, -0.25f, -1, PtrWord(CodePageNames[page]), 0, 0, EK_BUTTON,
               &TextUnselected, DialogButton);
    static const char shown[2] = {(char)0x8F, 0}, hidden[2] = {(char)0x90, 0};
    AddElementLatin(screen, 0.05f, -0.29f, 0.08f, -0.25f, -2, PtrWord(d.KeyboardShown ? shown : hidden), 0, 0,
                    EK_BUTTON, &TextUnselected, DialogButton);
    // The order follows the colour codes, built from bits 1 red, 2 green and 4 blue, so 3 is
    // yellow; grey stands for 8, the caller's colour.
    const Colour4* colours[9] = {&Black, &Red, &Green, &Yellow, &Blue, &Magenta, &Cyan, &White, &Grey};
    for (int c = 0; c < 9; ++c) {
      float x = -0.08f + 0.017777778f * (float)c;
      AddElement(screen, x, -0.24f, x + 0.017777778f, -0.21f, c, d.Box.CurrentColour == c ? 1 : 0, 0, 0, EK_CHECK,
                 colours[c], DialogButton);
    }
  }
  if (d.KeyboardShown) {
    AddKeyboard(d);
    return screen;
  }
  if (listed) AddFileRows(d);
  if (HasDates(d.Type) && d.State == 0 && !CtrlHeld && d.PathFormat && ListedName(d, d.Box.Markup)) {
    AddElement(screen, -0.08f, -0.29f, 0.08f, -0.25f, 11, PtrWord(Text(T_3g_rename_b)), 0, 0, EK_BUTTON,
               &TextUnselected, DialogButton);
    AddElement(screen, -0.08f, -0.25f, 0.08f, -0.21f, 12, PtrWord(Text(T_3a_del_butt)), 0, 0, EK_BUTTON,
               &TextUnselected, DialogButton);
  }
  return screen;
}

void TextEntryDialog::Input(Screen* screen, int kind, void* event) {
  TextEntryDialog& d = *Of(screen);
  if (kind == INPUT_MOUSE) {
    HandleElementMouse(screen, (MouseEvent*)event);
    return;
  }
  if (kind != INPUT_KEY || !event) return;
  int code = *(int*)event;
  if (code == 13) {
    d.Finish(d.UserValue + 1);
  } else if (code == 27) {
    d.Finish(0);
  } else if (code == 260 || code == 261) {
    if (d.Files.Count > ShownRows) {
      // A page moves 15 of the 16 rows, so one row stays in view. With 40 files, row 10 goes to 25
      // and is held to 24.
      int row = d.FirstRow + (code == 260 ? -15 : 15), last = d.Files.Count - ShownRows;
      d.FirstRow = row < 0 ? 0 : row > last ? last : row;
    }
  } else if (code == 263) {
    // Hidden text is never copied, so it cannot reach the clipboard. This branch must stay ahead
    // of the general one, which would pass the key on.
    if (d.State <= 1 && d.Type != TEXT_HIDDEN) d.Box.HandleKey(code);
  } else if (d.State <= 1) {
    d.Box.HandleKey(code);
    // Runs after the key, because the search uses the rebuilt Markup.
    d.ScrollToMatch();
  }
}
