/*
 * Reads the list of track materials from a binary file and works out their pattern and lit
 * colours. MaterialList::Read drops the old list and fills a new one record by record; one bad
 * record empties the whole list. Each material owns its palette, column ends and cells, which Free
 * releases with it. The lit colour is the product of BaseColour and PatternColour, so
 * UpdateLitColour has to run again after either changes.
 */
#include "world/track_materials.h"

#include <cstring>

#include "frame/binary_file.h"
#include "physics/tyre_tables.h"
#include "world/world_reading.h"

// A row maps (u, v) to (a u + b v + e, c u + d v + f) and stays in the unit square: row 1 takes
// (0.25, 0) to (0, 0.75). Rows 0 to 3 are quarter turns, 4 to 7 mirrored.
const int8_t MaterialOrientations[8][6] = {
    {1, 0, 0, 1, 0, 0},  {0, 1, -1, 0, 0, 1}, {-1, 0, 0, -1, 1, 1}, {0, -1, 1, 0, 1, 0},
    {-1, 0, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 0},  {1, 0, 0, -1, 0, 1},  {0, -1, -1, 0, 1, 1},
};

int SurfaceTakesRubber(int kind) { return SurfaceOfKind(kind).Marks; }

// A texture name becomes "data\pic\%s.raw": a plain file name only.
static bool PlainFileName(const char* name) {
  // The character test below would let these two names through.
  if (!strcmp(name, ".") || !strcmp(name, "..")) return false;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':' || (unsigned char)*p < 32) return false;
  return true;
}

static void FreeMaterial(TrackMaterial& m) {
  delete[] m.Palette;
  delete[] m.ColumnEnds;
  delete[] m.Cells;
}

static int ReadMaterial(TrackMaterial& m, BinaryFile& file) {
  ReadWorldName(file, m.MaterialName, 16);
  ReadWorldName(file, m.TextureName, 16);
  if (!PlainFileName(m.TextureName)) return 0;
  ReadColour4(&m.BaseColour, file);
  m.PatternRows = file.ReadInt();
  m.BumpAmplitude = file.ReadInt();
  file.ReadBytes(m.Rect, 4);
  m.PaletteCount = file.ReadInt();
  if (!WorldCountFits(file, m.PaletteCount, 4)) return 0;
  m.Palette = m.PaletteCount ? new Colour4[m.PaletteCount] : nullptr;
  for (int i = 0; i < m.PaletteCount; ++i) ReadColour4(&m.Palette[i], file);
  m.ColumnCount = file.ReadInt();
  if (!WorldCountFits(file, m.ColumnCount, 4)) return 0;
  m.ColumnEnds = m.ColumnCount ? new int32_t[m.ColumnCount] : nullptr;
  for (int i = 0; i < m.ColumnCount; ++i) m.ColumnEnds[i] = file.ReadInt();
  // Dividing avoids an overflow in the product. At most 2^20 cells remain, so the byte count
  // passed to ReadBlock fits an int; 3 columns allow 349525 rows.
  if (m.PatternRows < 0 || (m.ColumnCount && m.PatternRows > (1 << 20) / m.ColumnCount)) return 0;
  const int64_t cells = (int64_t)m.ColumnCount * m.PatternRows;
  if (!WorldCountFits(file, cells, 4)) return 0;
  m.Cells = cells ? new uint8_t[cells * 4] : nullptr;
  if (cells) file.ReadBlock(m.Cells, (int)cells * 4);
  // ComputeVertexColours looks up the palette with these indexes unchecked, so a wrong one must be
  // refused here.
  for (int64_t i = 0; i < cells * 4; ++i)
    if (m.Cells[i] != 255 && m.Cells[i] >= m.PaletteCount) return 0;
  m.LodClass = file.ReadInt();
  m.Orientation = file.ReadInt();
  m.MaterialFlags = file.ReadInt();
  m.SurfaceWord = file.ReadInt();
  if (m.LodClass < 0 || m.LodClass > 16 || m.Orientation < 0 || m.Orientation > 7) return 0;
  // A word of 0x05000102 gives kind 2 and flags 5; the two middle bytes stay in SurfaceWord for
  // BumpKind and BumpShift.
  m.Surface.Kind = (uint8_t)(m.SurfaceWord & 255);
  m.Surface.Flags = (uint8_t)((uint32_t)m.SurfaceWord >> 24);
  if (m.Surface.Kind >= SurfaceKindCount) return 0;
  return !file.PastEnd;
}

int MaterialList::Read(BinaryFile& file, int) {
  Free();
  const int count = file.ReadInt();
  if (!WorldCountFits(file, count, 76)) return 0;
  Count = count;
  // The items start zeroed, so Free can release a half-read list: pointers not yet reached are
  // null.
  Items = count ? new TrackMaterial[count]() : nullptr;
  for (int i = 0; i < count; ++i)
    if (!ReadMaterial(Items[i], file)) return Free(), 0;
  return 1;
}

void MaterialList::Free() {
  for (int i = 0; i < Count; ++i) FreeMaterial(Items[i]);
  delete[] Items;
  Items = nullptr;
  Count = 0;
}

void MaterialList::ComputeVertexColours() {
  for (int i = 0; i < Count; ++i) {
    TrackMaterial& m = Items[i];
    int64_t sum[3]{};
    int unlit = 0;
    // One palette entry with bit 0 set marks the whole pattern.
    for (int p = 0; p < m.PaletteCount; ++p) unlit |= m.Palette[p].Extra & 1;
    for (int row = 0; row < m.PatternRows; ++row) {
      int32_t previous = 0;
      for (int col = 0; col < m.ColumnCount; ++col) {
        // The weight is the column's width as a 16.16 fraction: ends 16384 and 65536 give 16384
        // and 49152, a quarter and three quarters. Red 200 in the first adds (200 * 16384) >> 16 =
        // 50.
        const int64_t weight = (int64_t)m.ColumnEnds[col] - previous;
        previous = m.ColumnEnds[col];
        const uint8_t* cell = m.Cells + ((size_t)row * m.ColumnCount + col) * 4;
        for (int k = 0; k < 4; ++k) {
          if (cell[k] == 255) continue;
          const Colour4& c = m.Palette[cell[k]];
          sum[0] += (c.R * weight) >> 16;
          sum[1] += (c.G * weight) >> 16;
          sum[2] += (c.B * weight) >> 16;
        }
      }
    }
    // No rows gives black.
    const int64_t divisor = (int64_t)m.PatternRows * 2;
    // Four filled indexes across a full row can pass 255, hence the clamp: red 200 sums to 800,
    // and 800 / 2 = 400 becomes 255.
    auto channel = [divisor](int64_t v) { return (uint8_t)(divisor ? (v / divisor > 255 ? 255 : (v / divisor < 0 ? 0 : v / divisor)) : 0); };
    m.PatternColour = Colour4{channel(sum[0]), channel(sum[1]), channel(sum[2]), (uint8_t)unlit};
    m.UpdateLitColour();
  }
}

// Dividing by 256 darkens slightly: 255 * 255 / 256 is 254. The flag bit comes from the pattern
// alone.
void TrackMaterial::UpdateLitColour() {
  LitColour = Colour4{(uint8_t)(BaseColour.R * PatternColour.R / 256), (uint8_t)(BaseColour.G * PatternColour.G / 256),
                      (uint8_t)(BaseColour.B * PatternColour.B / 256), (uint8_t)(PatternColour.Extra & 1)};
}
