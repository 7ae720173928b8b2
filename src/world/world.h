// The loaded track world: the services that the physics uses (gravity, wind,
// the movable objects and their grid, the collision grid).
#pragma once
#include <cstdint>

#include "world/light_scheme.h"
#include "world/world_object.h"

struct Material;
struct LightMapAtlas;
struct TrackPath;

// A pit-lane zone: a rectangle around its centre along its unit direction.
struct PitLaneZone {
  int32_t CentreX{}, CentreY{};    // 16.16
  float Cos{1.0f}, Sin{};           // direction of its length
  float HalfLength{}, HalfWidth{};  // metres
  uint8_t SpeedLimit{255};          // km/h
};

struct GridNode {
  GridNode* Next;
  WorldObject* Object;
};

struct CollisionCell {
  uint16_t SolidCount;
  uint16_t PostCount;
  WorldObject** Solids;
  RoundPost** Posts;
};

class World {
 public:
  enum { GridSize = 16, MaxGridNodes = 4096 };

  float Gravity{-9.81f};
  // Light schemes and the selected one (0-based).
  int LightSchemeIndex{};
  int LightSchemeCount{};
  LightScheme* LightSchemes{};
  // The sky of the selected scheme: null without a sky texture or graphics.
  Material* SkyMaterial{};
  float SkyRadius{}, SkyHeight{};  // metres
  float DrawDistance{1000.0f};     // metres; the far plane lies 64 m beyond it
  // The light-map atlas the cars are lit from, null without one; whether the
  // track casts car shadows.
  LightMapAtlas* CarLightMap{};
  int32_t CastsCarShadows{1};

  // The selected light scheme, null when there is none.
  const LightScheme* CurrentLightScheme() const {
    if (!LightSchemes || LightSchemeIndex < 0 || LightSchemeIndex >= LightSchemeCount) return nullptr;
    return &LightSchemes[LightSchemeIndex];
  }
  float Wind[3]{};
  // The start lights: 0..3 while they count down, 4 once they are green.
  int StartLightState{4};
  // Movable placed objects.
  int MovableCount{};
  WorldObject** Movables{};
  // Movable objects at rest, by cell (row * 16 + column).
  GridNode* MovableGrid[GridSize * GridSize]{};
  CollisionCell CollisionGrid[GridSize * GridSize]{};
  // Geometry shared by both grids, 16.16.
  int32_t GridOriginX{}, GridOriginY{}, GridCellSize{65536 * 64};

  // Column and row range of the grid covered by the square of half-size radius
  // around (x, y), clamped to 0..15; 0 (outputs unclamped) when the square lies
  // wholly outside the grid.
  int GetGridCells(int& colMin, int& colMax, int& rowMin, int& rowMax, int32_t x, int32_t y,
                   int32_t radius) const;
  // Add the movable object to, or remove it from, every cell that the circle of
  // its body's radius around its body's position covers.
  void GridInsert(WorldObject* object);
  void GridRemove(WorldObject* object);

  // Pit lane and timing of the current configuration.
  enum { MaxPitBoxes = 32 };
  int PitZoneCount{};
  PitLaneZone* PitZones{};
  int32_t PitZoneCentreX{}, PitZoneCentreY{};  // 16.16, the zones' common centre
  float PitZoneRadiusSq{};                     // m²; points at or beyond it are in no zone
  int PitBoxCount{};
  WorldObject* PitBoxes[MaxPitBoxes]{};  // null where empty
  int32_t CheckpointCount{1};            // timing lines of a lap of the configuration, the finish line too
  int32_t LayoutCheckpointCount{-1};     // the loaded layout's, -1 when it gives none
  uint8_t LapFlag{};                     // set whenever a car completes a lap
  TrackPath* Path{};                     // the configuration's path, null when none

  // The zone that holds the 16.16 point strictly inside, or null.
  const PitLaneZone* FindPitLaneZone(int32_t x, int32_t y) const;
  // The smallest speed limit of the zones, km/h; 255 when there is none.
  int GetSpeedLimit() const;
  // Timing lines of a lap, the finish line counted: the layout's count when
  // it gives one, else the configuration's.
  int GetCheckpointCount() const { return LayoutCheckpointCount >= 0 ? LayoutCheckpointCount : CheckpointCount; }

 private:
  GridNode nodes_[MaxGridNodes]{};
  GridNode* freeNodes_{};
  int nodesUsed_{};
};

// The one loaded world, null when none.
extern World* CurrentWorld;

// The loaded world's pit-lane speed limit, 255 without a world or a limit.
inline int WorldSpeedLimit() { return CurrentWorld ? CurrentWorld->GetSpeedLimit() : 255; }
