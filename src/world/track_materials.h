// The materials of the track's generated geometry: texture, colour pattern,
// average colours, texture rectangle and orientation, detail class, and the
// surface the physics feels (kind, bumps, flags).
#pragma once
#include <cstdint>

#include "ui/colours.h"
#include "world/world_object.h"

struct BinaryFile;
struct Material;

struct TrackMaterial {
  char MaterialName[16];
  char TextureName[16];
  Colour4 PatternColour, BaseColour, LitColour;
  int32_t LodClass, Orientation, MaterialFlags;
  // Low byte first: surface kind, bump kind, bump shift, flag byte.
  int32_t SurfaceWord;
  uint8_t Blended, AlphaTested, SkyOrEnv, Spare;
  int32_t PatternRows;
  int32_t BumpAmplitude;  // 1/65536 m a unit
  uint8_t Rect[4];        // width, height, x, y in 64ths
  int32_t PaletteCount;
  Colour4* Palette;
  int32_t ColumnCount;
  int32_t* ColumnEnds;  // 16.16 fractions, increasing
  uint8_t* Cells;       // rows x columns x 4 palette indexes, 255 empty
  Material* Texture;
  SurfaceRecord Surface;  // kind and flag byte, as contacts report them

  int BumpKind() const { return (SurfaceWord >> 8) & 255; }
  // The blending flags from the name and the texture (loader state 15): the
  // default one for no name, the world's sky or environment for "s_sky" and
  // "s_env", else the picture; none without graphics.
  void LoadTexture();
  // The picture's average over the texture rectangle into BaseColour
  // (white without a picture): pixels of a side x side picture, bytes red,
  // green, blue, alpha.
  void ComputeAverageColour(const uint8_t* pixels, int side);
  // LitColour from BaseColour and PatternColour.
  void UpdateLitColour();
  int BumpShift() const { return (SurfaceWord >> 16) & 255; }
};

struct MaterialList {
  int32_t Count{};
  TrackMaterial* Items{};

  // Reads the list; 0 when it is damaged (a count beyond the bytes left, an
  // index out of range, a texture name that is not a plain file name).
  int Read(BinaryFile& file, int version);
  void Free();
  // Average colour of each pattern and the lit colour.
  void ComputeVertexColours();
  // BaseColour of each material from its picture (loader state 14), each
  // picture read once; "Texture error :" for a missing or narrow one.
  void ComputeAverageColours();
  // Every material's texture again (after a display change).
  void ReloadTextures();
};

// Orientation matrix (a, b, c, d, e, f) of a texture orientation 0..7.
extern const int8_t MaterialOrientations[8][6];

// Whether the surface kind takes rubber (the surface table's marks byte).
int SurfaceTakesRubber(int kind);
