// Objects whose vertex colours are lit per light scheme (placed objects and
// surfaces): their lighting records and detail levels.
#pragma once
#include <cstdint>

#include "world/world_object.h"

class DrawShape;
struct Mesh;

// The baked colours of one detail level for one light scheme.
struct LevelLighting {
  int32_t Count[3];
  int32_t* Data[3];
  int32_t Extra;  // the word before array C
};

struct LightingRecord {
  float Brightness;
  int32_t Flags;  // bit 0 data present in the file, bit 1 data kept
  LevelLighting* Levels;  // four, null when nothing is kept
};

struct DetailLevel {
  int32_t MeshIndex{-1};
  int32_t Element{};
  int32_t DistanceLimit{};  // 16.16
  int16_t Segments{};
  int16_t Flag{};
};

class LitObject : public WorldObject {
 public:
  // With bulk set (the loader reading objects) no lighting records yet.
  explicit LitObject(int schemes = 0);
  ~LitObject() override;
  int IsLit() override { return 1; }

  // Gives the object one empty lighting record per light scheme.
  void AllocateLighting(int schemes);
  // Reads the lighting record of the scheme; 0 when it is damaged.
  int ReadLighting(int scheme, BinaryFile& file, int version);
  void FreeLighting();
  // Frees the shape and every scheme's baked colours (empty records stay),
  // then prepares the object again.
  void ResetLighting();
  // The current scheme's baked colours of the level, null without any.
  const LevelLighting* GetLighting(int level) const;

  // Culls by the view and draws now or through the alpha tree.
  void Draw() override;
  // Marks the merged element of the level the distance (16.16) chooses, or
  // draws the object's own shape for it, built when needed.
  void DrawLit(int32_t distance, int drawAtOnce, int shadowParam, int visibility);
  virtual int GetModelKind() { return 0; }
  // Builds the drawable of the level into Shape; 0 when nothing was built.
  virtual int BuildMesh(int level, int flag) { return 0; }
  void ReleaseShape();
  // Adds the built shape as the next element of the world mesh, which
  // becomes mesh number meshIndex; 0 when there is no shape to add.
  int AddToWorldMesh(Mesh* mesh, int meshIndex, int level);
  // The level whose distance limit first reaches d (the last when none),
  // -1 without levels.
  int LevelFor(int32_t d) const;

  uint8_t Hidden{}, RestState{}, BlendKind{}, AlphaTest{};
  int32_t SchemeCount{};
  LightingRecord* Lighting{};
  int32_t LevelCount{};
  DetailLevel Levels[4]{};
  DrawShape* Shape{};
  int32_t Shadowed{};
};
