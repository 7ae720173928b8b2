/*
 * Edits one line of text as cells that carry their own code page and colour, and turns them back
 * into caret markup. ParseMarkup goes from markup to cells and BuildMarkup back; the editing
 * methods change Cells and Cursor, then call BuildMarkup so that Markup and CursorInMarkup follow.
 * Typed, pasted and function-key text goes through InsertCell, which takes an insertion back when
 * its markup would be too long. Init must run first, because the limits rest on MaxLength.
 */
#include "ui/text_entry_box.h"

#include <cctype>
#include <cstring>

#include "frame/main_window.h"
#include "frame/text_helpers.h"
#include "screens/fkey_messages.h"
#include "sound/interface_sound.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/font.h"
#include "ui/message_lines.h"
#include "ui/text_markup.h"

TextCell CellClipboard[TextBoxCells] = {};

enum { MaxCells = TextBoxCells - 1 };

// Either output may be null; the count is the same. Counting stops at 95, which leaves room for
// the terminator. "^1A^9B" gives A in colour 1, B in colour 8, and returns 2.
int ParseMarkup(TextCell* cells, char* plain, const char* text, int codePage) {
  int n = 0, colour = 8, page = codePage;
  if (!text) text = "";
  for (MarkupToken t = ReadMarkup(text, 0); t.Kind != MarkupEnd && n < MaxCells; t = ReadMarkup(text, t.Next)) {
    if (t.Kind == MarkupColour) {
      colour = t.Value;
    } else if (t.Kind == MarkupRestore) {
      colour = 8;
      if (t.Value == '8') page = codePage;
      if (t.Value == ':') page = 0;
    } else if (t.Kind == MarkupPage) {
      page = t.Value;
    } else if (t.Kind == MarkupCharacter) {
      if (t.Value < 32) continue;
      if (cells) cells[n] = TextCell{(uint8_t)t.Value, (uint8_t)page, (uint8_t)colour, 0};
      if (plain) plain[n] = (char)t.Value;
      ++n;
    }
  }
  if (cells) cells[n] = TextCell{};
  if (plain) plain[n] = 0;
  return n;
}

void TextEntryBox::Init(int maxLength, const char* text, int cursor, int fileNameMode) {
  Cursor = 0;
  CursorInMarkup = 0;
  // MaxLength counts the terminating zero, so a box of 1 holds no characters, and MaxLength - 1 is
  // a valid index everywhere below.
  MaxLength = maxLength < 1 ? 1 : maxLength > TextBoxCells ? TextBoxCells : maxLength;
  memset(Cells, 0, sizeof Cells);
  memset(Markup, 0, sizeof Markup);
  FileNameMode = (uint8_t)(fileNameMode ? 1 : 0);
  CurrentColour = 8;
  Pad[0] = Pad[1] = 0;
  RecallSerial = -1;
  FixedStart = 0;
  if (text) {
    CopyStringPadded(Markup, text, MaxLength);
    SetFromMarkup(0);
  }
  int length = Length();
  // -1 locks the whole initial text and other negatives lock nothing. A value past the end is cut
  // to the length: 5 with "abc" gives 3.
  FixedStart = cursor == -1 ? length : cursor < 0 ? 0 : cursor > length ? length : cursor;
}

void TextEntryBox::SetFromMarkup(int codePage) {
  char copy[TextBoxCells];
  memcpy(copy, Markup, sizeof copy);
  // The forced zero ends the parse inside the copy even if all 96 bytes of Markup are filled.
  copy[TextBoxCells - 1] = 0;
  int n = ParseMarkup(Cells, nullptr, copy, codePage);
  // The assignment inside the index shortens n and ends the text there in one step. Cursor must be
  // set before BuildMarkup, which derives CursorInMarkup from it.
  if (n > MaxLength - 1) Cells[n = MaxLength - 1] = TextCell{};
  Cursor = n;
  BuildMarkup();
}

int TextEntryBox::Length() const {
  int n = 0;
  while (n < MaxCells && Cells[n].Char) ++n;
  return n;
}

// Two pages show a character alike when their map entries are equal.
static int SameEntry(int a, int b, int c) {
  if (a == b) return 1;
  // Without a usable table entry the pages count as different, which costs a page code but keeps
  // the character on its own page.
  if (!CodePages || c < 32 || a >= CodePageCount || b >= CodePageCount) return 0;
  const CodePageEntry& x = CodePages[a].Entries[c - 32];
  const CodePageEntry& y = CodePages[b].Entries[c - 32];
  return x.Glyph == y.Glyph && x.Accent == y.Accent && x.Raised == y.Raised;
}

// Returns the bytes used, at most MaxLength - 1, or MaxLength itself when some cells did not fit.
// A in colour 1 and B in colour 8 become "^1A^9B", 6 bytes; with Cursor 1, CursorInMarkup is 5,
// the byte of B and not of its colour code.
int TextEntryBox::BuildMarkup() {
  const int limit = MaxLength - 1;
  char out[TextBoxCells];
  int used = 0, page = 0, colour = 8, i = 0;
  int cursorAt = -1, overflow = 0;
  for (; i < MaxCells && Cells[i].Char; ++i) {
    const TextCell& c = Cells[i];
    // The longest case is a page code, a colour code and a caret pair: 2 + 2 + 2 = 6 bytes.
    char code[6];
    int n = 0, charAt = 0;
    int newPage = page, newColour = colour;
    // When the character looks the same on both pages no code is written and page stays unchanged,
    // so the next cell is compared with the page really in force in the markup.
    if (c.Page != page && c.Page < MaxUsedCodePages && !SameEntry(c.Page, page, c.Char)) {
      code[n++] = '^';
      code[n++] = CodePageLetters[c.Page];
      newPage = c.Page;
    }
    // A space never causes a colour code; the change waits for the next other character. Red A,
    // plain space, red B needs just "^1A B".
    if (c.Char != ' ' && c.Colour != colour) {
      code[n++] = '^';
      // '9' restores the colour alone; '8' would also switch the page on reading back.
      code[n++] = c.Colour >= 8 ? '9' : (char)('0' + c.Colour);
      newColour = c.Colour >= 8 ? 8 : c.Colour;
    }
    int letter = FileNameMode ? FileNameCharCode(c.Char) : 0;
    if (c.Char == '^' || letter) {
      code[n++] = '^';
      charAt = n;
      code[n++] = letter ? (char)letter : '^';
    } else {
      charAt = n;
      code[n++] = (char)c.Char;
    }
    // A cell goes in whole or not at all, so no caret is cut from its code byte; page and colour
    // move on only after the copy.
    if (used + n > limit) {
      overflow = 1;
      break;
    }
    if (i == Cursor) cursorAt = used + charAt;
    memcpy(out + used, code, (size_t)n);
    used += n;
    page = newPage;
    colour = newColour;
  }
  out[used] = 0;
  memcpy(Markup, out, (size_t)used + 1);
  memset(Markup + used, 0, sizeof Markup - (size_t)used);
  CursorInMarkup = cursorAt >= 0 ? cursorAt : (used < limit ? used : limit);
  return overflow ? MaxLength : used;
}

// "/me " in either case counts as ordinary text; "/me" without the space is still a command.
static int IsTypedCommand(const char* m) {
  if (m[0] != '/') return 0;
  return !(tolower((unsigned char)m[1]) == 'm' && tolower((unsigned char)m[2]) == 'e' && m[3] == ' ');
}

// The cell count cannot tell whether a character fits, since codes take bytes too: a colour 1 x
// inside plain "ab" gives "a^1x^9b", 7 bytes instead of 2. So the cell is inserted, the markup
// rebuilt and measured, and the old cells put back if it is too long.
int TextEntryBox::InsertCell(int character, int codePage, int colour) {
  int length = Length();
  if (length >= MaxLength - 1 || length >= MaxCells) {
    PlayInterfaceSound(3);
    return 0;
  }
  if (!IsPrintableChar(character)) return 1;
  if (FileNameMode && character == '.' && Cursor == 0) return 1;
  TextCell kept[TextBoxCells];
  memcpy(kept, Cells, sizeof kept);
  int keptCursor = Cursor;
  if (Cursor > length) Cursor = length;
  memmove(&Cells[Cursor + 1], &Cells[Cursor], sizeof(TextCell) * (size_t)(length - Cursor));
  Cells[length + 1] = TextCell{};
  Cells[Cursor] = TextCell{(uint8_t)character, (uint8_t)codePage, (uint8_t)colour, 0};
  ++Cursor;
  int r = BuildMarkup();
  // Commands are held to 63 bytes of markup. In a shorter box the overflow result of BuildMarkup
  // still refuses the character.
  int limit = IsTypedCommand(Markup) ? 63 : MaxLength - 1;
  if (r != MaxLength && r <= limit) return 1;
  memcpy(Cells, kept, sizeof kept);
  Cursor = keptCursor;
  // The failed attempt already overwrote Markup and CursorInMarkup, so they are rebuilt from the
  // restored cells.
  BuildMarkup();
  PlayInterfaceSound(3);
  return 0;
}

int TextEntryBox::TypeChar(int character) { return InsertCell(character, KeyboardCodePage, CurrentColour); }

// Stops at the first cell that does not fit; the ones before it stay inserted.
int TextEntryBox::InsertCells(const TextCell* cells) {
  for (int i = 0; i < MaxCells && cells[i].Char; ++i)
    if (!InsertCell(cells[i].Char, cells[i].Page, cells[i].Colour)) return 0;
  return 1;
}

int TextEntryBox::InsertText(const char* text) {
  for (const char* p = text; *p; ++p)
    if (!TypeChar((unsigned char)*p)) return 0;
  return 1;
}

// PendingFKeyMessage counts from 1, with 0 for none, and is cleared before inserting so a message
// is tried once. A result of 1 means all of it fitted, which makes the dialog's Frame finish the
// entry.
int TextEntryBox::InsertFKeyText() {
  if (PendingFKeyMessage <= 0 || PendingFKeyMessage > FKeyMessageCount) {
    PendingFKeyMessage = 0;
    return 0;
  }
  char text[FKeyMessageSize + 1];
  memcpy(text, FKeyMessages[PendingFKeyMessage - 1], FKeyMessageSize);
  text[FKeyMessageSize] = 0;
  PendingFKeyMessage = 0;
  TextCell cells[TextBoxCells];
  ParseMarkup(cells, nullptr, text, 0);
  return InsertCells(cells);
}

void TextEntryBox::DeleteBack() {
  int length = Length();
  if (Cursor <= 0 || Cursor > length) return;
  // The + 1 moves the terminator too: "abc" with Cursor 2 moves c and the zero, leaving "ac".
  // FixedStart is not checked here; HandleKey does that.
  memmove(&Cells[Cursor - 1], &Cells[Cursor], sizeof(TextCell) * (size_t)(length - Cursor + 1));
  --Cursor;
  BuildMarkup();
}

void TextEntryBox::DeleteForward() {
  int length = Length();
  if (Cursor < 0 || Cursor >= length) return;
  memmove(&Cells[Cursor], &Cells[Cursor + 1], sizeof(TextCell) * (size_t)(length - Cursor));
  BuildMarkup();
}

// Works only behind FixedStart, and leaves the cursor at the end. File names lose leading dots as
// well as spaces.
void TextEntryBox::Trim() {
  int length = Length();
  int from = FixedStart;
  while (from < length && (Cells[from].Char == ' ' || (FileNameMode && Cells[from].Char == '.'))) ++from;
  if (from > FixedStart) {
    memmove(&Cells[FixedStart], &Cells[from], sizeof(TextCell) * (size_t)(length - from + 1));
    length -= from - FixedStart;
  }
  while (length > FixedStart && Cells[length - 1].Char == ' ') Cells[--length] = TextCell{};
  Cursor = length;
  BuildMarkup();
}

// Neighbouring cells of one page are converted as a run, because a conversion takes a single
// Windows code page.
void TextEntryBox::PlainUtf8(char* out, int size) const {
  if (size > 0) out[0] = 0;
  int used = 0;
  for (int i = 0; i < MaxCells && Cells[i].Char;) {
    int j = i;
    char run[TextBoxCells];
    int n = 0;
    while (j < MaxCells && Cells[j].Char && Cells[j].Page == Cells[i].Page) run[n++] = (char)Cells[j++].Char;
    used += CodePageToUtf8(WindowsCodePageOf(Cells[i].Page), run, n, out + used, size - used);
    i = j;
  }
}

static void CopyToClipboard(const TextEntryBox& box) {
  char utf8[TextBoxCells * 4];
  box.PlainUtf8(utf8, sizeof utf8);
  PutClipboardText(utf8);
  memcpy(CellClipboard, box.Cells, sizeof CellClipboard);
}

// If the system clipboard still equals the text of CellClipboard, the cells are pasted with their
// pages and colours. Otherwise the text is converted to the keyboard's page and typed in the
// current colour.
static void PasteFromClipboard(TextEntryBox& box) {
  char utf8[TextBoxCells * 4];
  if (!ReadClipboardText(utf8, sizeof utf8)) return;
  // This box is never initialised; filling Cells is enough because PlainUtf8 reads nothing else.
  TextEntryBox kept;
  memcpy(kept.Cells, CellClipboard, sizeof kept.Cells);
  kept.MaxLength = TextBoxCells;
  char ours[TextBoxCells * 4];
  kept.PlainUtf8(ours, sizeof ours);
  if (CellClipboard[0].Char && strcmp(ours, utf8) == 0) {
    box.InsertCells(CellClipboard);
    return;
  }
  char bytes[TextBoxCells];
  Utf8ToCodePage(WindowsCodePageOf(KeyboardCodePage), utf8, bytes, sizeof bytes);
  box.InsertText(bytes);
}

static int IsBlank(const TextCell& c) { return c.Char == ' '; }

// The cursor is first brought into FixedStart..length, which the cases rely on. Plain cursor moves
// also need the BuildMarkup at the end, to update CursorInMarkup.
void TextEntryBox::HandleKey(int code) {
  int length = Length();
  if (Cursor > length) Cursor = length;
  if (Cursor < FixedStart) Cursor = FixedStart;
  switch (code) {
    case 256:
    case 257: {
      // A recalled line replaces the whole text, so it is refused where part of the text is fixed.
      // Going to a newer line needs a recall already under way.
      if (FileNameMode || FixedStart != 0) break;
      if (code == 257 && RecallSerial == -1) break;
      int page = 0;
      char line[TextBoxCells] = {};
      int serial = code == 256 ? RecallOlderMessage(line, RecallSerial, MaxLength, &page)
                               : RecallNewerMessage(line, RecallSerial, MaxLength, &page);
      RecallSerial = serial;
      if (serial != -1) {
        CopyStringPadded(Markup, line, MaxLength);
        SetFromMarkup(page);
      }
      break;
    }
    case 8:
      if (Cursor > FixedStart) DeleteBack();
      break;
    case 127:
      // One cell goes whatever it is, then the rest of the word: "one two" with the cursor at the
      // end becomes "one ".
      if (Cursor > FixedStart) DeleteBack();
      while (Cursor > FixedStart && !IsBlank(Cells[Cursor - 1])) DeleteBack();
      break;
    case 262:
      if (CtrlHeld) {
        while (Cursor < Length() && !IsBlank(Cells[Cursor])) DeleteForward();
        if (Cursor < Length()) DeleteForward();
      } else if (Cursor < length) {
        DeleteForward();
      }
      break;
    case 259:
      if (Cursor > FixedStart) --Cursor;
      if (CtrlHeld)
        while (Cursor > FixedStart && !IsBlank(Cells[Cursor - 1])) --Cursor;
      break;
    case 258:
      if (Cursor < length) ++Cursor;
      if (CtrlHeld)
        while (Cursor < length && !IsBlank(Cells[Cursor])) ++Cursor;
      break;
    case 264:
      Cursor = FixedStart;
      break;
    case 265:
      Cursor = length;
      break;
    case 263:
      CopyToClipboard(*this);
      break;
    case 266:
      PasteFromClipboard(*this);
      break;
    default:
      if (code < 0 || code >= 256) break;
      // Both ranges map to colours 0 to 8, such as '3' and 99 to 3. The colour applies to
      // characters typed later.
      if (CtrlHeld && ((code >= '0' && code <= '8') || (code >= 96 && code <= 104))) {
        CurrentColour = (uint8_t)(code >= 96 ? code - 96 : code - '0');
        break;
      }
      if (code == ' ' && Cursor == FixedStart) break;
      TypeChar(code);
      break;
  }
  BuildMarkup();
}
