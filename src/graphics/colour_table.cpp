/*
 * Reads a grid of colour cells from a file and then fills in the colours that follow from others.
 * The first two characters of a cell's code steer Resolve: its first pass spreads a master's
 * colour, whole or darkened, along the master's row, and its second copies cells of one chosen row
 * to the whole of their columns. The table owns its cells and gives them up through Free.
 */
#include <cstring>

#include "frame/binary_file.h"
#include "graphics/object_file.h"

void ColourTable::Init(ColourTable* table) {
  table->Rows = table->Columns = 0;
  table->Cells = nullptr;
}

int ColourTable::Read(ColourTable* table, BinaryFile& file, int) {
  // Init does not free anything, so a table still holding cells must go through Free first.
  Init(table);
  const int rows = file.ReadShort() & 0xffff;
  const int columns = file.ReadShort() & 0xffff;
  const int64_t bytes = (int64_t)rows * columns * (int64_t)sizeof(ColourCell);
  if (file.PastEnd) return 0;
  if (file.Mode != BinaryFile::StreamMode && bytes > (file.ReadPtr ? file.ReadEnd - file.ReadPtr : 0)) return 0;
  if (bytes > 0x7fffffff) return 0;
  table->Rows = (uint16_t)rows;
  table->Columns = (uint16_t)columns;
  if (bytes > 0) {
    table->Cells = new ColourCell[rows * columns]();
    file.ReadBlock(table->Cells, (int)bytes);
  }
  return !file.PastEnd;
}

void ColourTable::Free(ColourTable* table) {
  delete[] table->Cells;
  Init(table);
}

static void SetFromMaster(ColourCell& cell, const ColourCell& master) {
  switch (cell.Code[0]) {
    case 'C':
    case 'c':
      cell.Colour = master.Colour;
      break;
    case 'D':
    case 'd':
      // Three fifths, so 200 becomes 120; the E codes below take two fifths, which gives 80.
      cell.Colour.R = (uint8_t)(master.Colour.R * 3 / 5);
      cell.Colour.G = (uint8_t)(master.Colour.G * 3 / 5);
      cell.Colour.B = (uint8_t)(master.Colour.B * 3 / 5);
      break;
    case 'E':
    case 'e':
      cell.Colour.R = (uint8_t)(master.Colour.R * 2 / 5);
      cell.Colour.G = (uint8_t)(master.Colour.G * 2 / 5);
      cell.Colour.B = (uint8_t)(master.Colour.B * 2 / 5);
      break;
  }
}

void ColourTable::Resolve(ColourTable* table, int row) {
  for (int r = 0; r < table->Rows; ++r)
    for (int m = 0; m < table->Columns; ++m) {
      const ColourCell& master = *table->Cell(r, m);
      if ((master.Code[0] != 'M' && master.Code[0] != 'm') || master.Code[1] < '1' || master.Code[1] > '9') continue;
      for (int c = 0; c < table->Columns; ++c) {
        ColourCell& cell = *table->Cell(r, c);
        if (c != m && cell.Code[1] == master.Code[1]) SetFromMaster(cell, master);
      }
    }
  if (row < 0 || row >= table->Rows) return;
  for (int c = 0; c < table->Columns; ++c) {
    const ColourCell& cell = *table->Cell(row, c);
    const char letter = cell.Code[0];
    // strchr also finds the closing zero of its string, so an empty code has to be ruled out by
    // the test of letter.
    if (cell.Code[1] != '_' || !strchr("GKLgkl", letter) || !letter) continue;
    for (int r = 0; r < table->Rows; ++r) table->Cell(r, c)->Colour = cell.Colour;
  }
}
