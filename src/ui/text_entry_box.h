// The text entry box: character cells that each remember their code page and
// colour, and the markup rebuilt from them after every change.
#pragma once
#include <cstdint>

struct TextCell {
  uint8_t Char;    // 0 ends the text
  uint8_t Page;    // code-page index
  uint8_t Colour;  // 0..7, or 8 for the caller's colour
  uint8_t Zero;
};

enum { TextBoxCells = 96 };

// Markup into cells (when cells is given, at most 95) or plain characters
// (when plain is given, at most 95 and a zero); codePage is the page the
// text starts in. Returns the number of characters.
int ParseMarkup(TextCell* cells, char* plain, const char* text, int codePage);

struct TextEntryBox {
  int Cursor;
  int CursorInMarkup;
  int MaxLength;   // bytes of Markup in use, at most 96
  int FixedStart;  // cells that cannot be edited or passed
  uint8_t FileNameMode;
  uint8_t CurrentColour;
  uint8_t Pad[2];
  int RecallSerial;
  TextCell Cells[TextBoxCells];
  char Markup[TextBoxCells];

  void Init(int maxLength, const char* text, int cursor, int fileNameMode);
  void SetFromMarkup(int codePage);
  int TypeChar(int character);
  // 1 when inserted or ignored, 0 when it did not fit.
  int InsertCell(int character, int codePage, int colour);
  int InsertCells(const TextCell* cells);
  int InsertText(const char* text);
  int InsertFKeyText();
  void DeleteBack();
  void DeleteForward();
  int Length() const;
  void Trim();
  int BuildMarkup();
  void HandleKey(int code);
  // The plain characters of the cells, converted to UTF-8.
  void PlainUtf8(char* out, int size) const;
};

// The cells last copied with Ctrl+C.
extern TextCell CellClipboard[TextBoxCells];
