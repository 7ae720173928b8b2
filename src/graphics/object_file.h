// 3D object files (magic "ZNEOBJ"): a tree of objects, each with its points,
// triangles, colour table, textures, surfaces, texture mappings and children.
// Model data stays in 16.16 fixed point from the file to the draw.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "ui/colours.h"

struct Screen;
struct BinaryFile;
struct ShapePoint;
struct Material;
class ObjectNode;

enum { ModelFileVersion = 250, ModelPartCount = 32, ModelMaxLevels = 4 };

struct ModelPoint {
  enum { TwinBit = 1, MirrorPlaneBit = 2 };
  uint8_t Flags;     // bit 0 twin at (-x, y, z), bit 1 on the mirror plane, bits 6-7 darkening shift
  uint8_t Limb;      // bone of skinned figures, else 0
  uint8_t Zero[2];
  uint16_t Chain[2];  // vertex-chain heads of the two sides while building
  FixedVec Position;
  ShapePoint* Shape;  // the first shape point built for it

  bool HasTwin() const { return Flags & TwinBit; }
  bool IsOnMirrorPlane() const { return Flags & MirrorPlaneBit; }
};

struct ModelTriangle {
  enum { SymmetricBit = 1, MirroredSideBit = 0x10 };
  enum { PointMask = 0x3fff, TwinReference = 0x8000 };
  uint8_t Flags;
  uint8_t Part;          // 0-31
  uint8_t Column;        // colour column
  uint8_t NormalWeight;  // non-zero: dominates the normals of its vertices
  int8_t Level;          // negative: never built
  uint8_t Group;         // smoothing group
  uint16_t Refs[3];      // bits 0-13 point, bit 15 the point's twin
};
static_assert(sizeof(ModelTriangle) == 12, "file layout");

struct ModelTexture {
  enum { CarCodeBit = 1 };
  uint8_t Flags;
  uint8_t Spare[3];
  char Name[21];  // with the car-code prefix: 4 + 16 characters

  // Reads one 20-byte entry; a car-code entry gets CurrentCarCode and "_" in front.
  static void Read(ModelTexture* texture, BinaryFile& file);
};

struct ModelSurface {
  char Name[16];
  uint8_t Flags;        // bit 0 no environment reflection
  uint8_t Orientation;  // 0-7
  uint8_t TextureIndex;
  uint8_t Sky;
  uint8_t UScale, VScale, UOffset, VOffset;  // 1/64 units
  Material* Mat;        // filled when materials are resolved

  static void Read(ModelSurface* surface, BinaryFile& file);
};

struct TextureMapping {
  char Name[16];
  uint8_t AxisType;  // 0 none, 1 (-x, z), 2 (x, z), 3 (y, z), 4 (-y, z), 5 (x, y), 6 (-x, y)
  uint8_t Unused;
  uint8_t Marker;    // run-time, cleared after each use
  int8_t Rotation;   // degrees
  int32_t UA, UB, VA, VB;
  int32_t FrontSurface, BackSurface;

  static void Mirror(TextureMapping* mapping, struct EObject* object);
};
static_assert(sizeof(TextureMapping) == 44, "file layout");

template <typename T>
struct ModelList {
  int32_t Count;
  T* Items;
};
struct ModelTextureList : ModelList<ModelTexture> {
  static int Read(ModelTextureList* list, BinaryFile& file);
  // Frees the array and zeroes count and pointer of any of the three lists.
  template <typename T>
  static void Free(ModelList<T>* list) {
    delete[] list->Items;
    list->Items = nullptr;
    list->Count = 0;
  }
};
struct ModelSurfaceList : ModelList<ModelSurface> {
  static int Read(ModelSurfaceList* list, BinaryFile& file);
};
struct TextureMappingList : ModelList<TextureMapping> {
  static int Read(TextureMappingList* list, BinaryFile& file);
};

struct ColourCell {
  Colour4 Colour;     // Extra bit 0: not darkened and drawn unlit
  char Code[2];       // letter and digit, see ColourTable::Resolve
  uint8_t Spare[8];
  uint16_t Mapping;   // the TextureMapping of triangles of this column
};
static_assert(sizeof(ColourCell) == 16, "file layout");

struct ColourTable {
  uint16_t Rows, Columns;
  ColourCell* Cells;  // row after row

  ColourCell* Cell(int row, int column) const { return Cells + row * Columns + column; }
  static void Init(ColourTable* table);
  static int Read(ColourTable* table, BinaryFile& file, int version);
  static void Resolve(ColourTable* table, int row);
  static void Free(ColourTable* table);
};

struct EObject {
  enum { MirrorTwinBit = 1 };
  char Name[16];
  int16_t Type;
  int16_t LevelCount;
  int16_t Flags;  // bit 0: also build a mirrored twin of this object
  uint16_t PointCount, TriangleCount, ChildCount, GroupCount;
  uint8_t Hidden;
  int32_t LevelDistance[ModelMaxLevels];  // 16.16 metres, far end of each level
  int16_t Pitch, Roll, Heading, SpareAngle;
  FixedVec Position;
  ColourTable Colours;
  ModelPoint* Points;
  ModelTriangle* Triangles;
  uint32_t* GroupWords;
  ModelTextureList Textures;
  ModelSurfaceList Surfaces;
  TextureMappingList Mappings;
  EObject* Children;
  ObjectNode* Node;  // the last node built from this object
  char PartNames[ModelPartCount][8];  // root only

  static void Clear(EObject* object);
  static void Free(EObject* object);
  // Reads one record and its children. 1 read; 0 damaged (the object is then
  // freed and cleared).
  static int Read(EObject* object, BinaryFile& file, int version, int rootFlag);
  static void Mirror(EObject* object);
  static void ApplyMirrorFlags(EObject* object);
  static void SetDialTexture(EObject* object, int dialType);
};

// Three letters of the car whose model is being read, for car-code textures
// (set by the car definition reader).
extern char CurrentCarCode[4];

// 1 read, 0 not opened or damaged (a message over the screen when one is given).
// With rootFlag the root sits at its own origin, visible, and never doubled.
// The caller clears the object first.
int LoadModelFile(EObject* object, Screen* screen, const char* path, int rootFlag);
// The same over a whole file image in memory (built-in models, fuzzing).
int LoadModelImage(EObject* object, const void* image, int size, int rootFlag);

// The shape points that the shape builder made for a point reference.
ShapePoint* GetPointVertex(const EObject* object, uint16_t reference);
ShapePoint* GetPointTwinVertex(const EObject* object, uint16_t reference);
