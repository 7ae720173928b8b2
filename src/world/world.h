// The loaded track world: the services that the physics uses (gravity, wind,
// the movable objects and their grid, the collision grid).
#pragma once
#include <cstdint>

#include "frame/binary_file.h"
#include "race/track_path.h"
#include "world/duplicator.h"
#include "world/light_scheme.h"
#include "world/pit_lane_zone.h"
#include "world/track_materials.h"
#include "world/world_object.h"

struct Material;
struct Mesh;
struct LightMapAtlas;
class StartGrid;
class PlacedObject;

// A configuration of the venue: its name, its path, and the two values whose
// product is the number of leading node-grid entries moved to the end when
// it is reversed.
struct TrackConfig {
  char Name[16];
  TrackPath Path;
  int32_t ImageRows, ImageColumns;  // default 24 and 6
};

// A start lamp: its off and on colours, whether it is lit, and the colour
// words of the lamp model's colour cells that show it (null when unused).
struct StartLamp {
  Colour4 Off, On;
  uint8_t Lit;
  Colour4* Words[4];
};

// The generator of the world's timed effects and the wind: x = 5x + 1
// modulo 65536, the same on every computer of a race.
extern uint16_t WorldRandom;
int WorldRandomDraw();
// A mean wind for the race's wind setting (1 low, 2 high).
void PickWind(int windSetting, float* speed, float* direction);

struct CameraZonePoint {
  int32_t X, Y;  // 16.16
};
struct CameraZoneTriangle {
  int32_t A, B, C, Camera;
  float Floor;  // metres
};

// Milliseconds a time-sliced loader state may run a call.
extern int LoadBudget;
// The clock the loader measures its budget with (a hook for tests).
extern uint32_t (*LoaderClock)();

struct GridNode {
  GridNode* Next;
  WorldObject* Object;
};

// A map square: the solid objects whose box touches it, and the objects
// with a radius byte (round posts, about a centimetre a unit) near it.
struct CollisionCell {
  uint16_t SolidCount;
  uint16_t RadiusCount;
  WorldObject** Solids;
  WorldObject** RadiusObjects;
};

class World {
 public:
  enum { GridSize = 16, MaxGridNodes = 4096, MaxObjects = 16384, MaxZonePoints = 256, MaxConfigs = 15,
         MaxStarts = 32, MaxPitZones = 8 };
  enum { WL_DONE, WL_PATHS, WL_COLOURS, WL_DUPLICATORS, WL_LIGHT_SCHEMES, WL_READING_OBJECTS, WL_LIGHTING_INFO,
         WL_BUMP_TEXTURES, WL_INITIALISING_COLOURS, WL_CHECK_POINTS, WL_EXTRA_DATA, WL_START_OBJECTS,
         WL_MAP_SQUARES, WL_PATH_INITIALISATION, WL_AVERAGE_COLOURS, WL_LOADING_TEXTURES, WL_PATH_ADJUSTMENT,
         WL_REBUILDING };

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Loading: StartLoad, then LoadStep once a frame until it returns 1.
  int StartLoad(const char* name, const char* venueCode, int buildMeshes, int rebuildParam, int config,
                int reversed, int lightScheme);
  void BeginLoad();
  int LoadStep();
  bool IsLoading() const { return LoadState >= 1 && LoadState <= 16; }
  void SetProgressText(const char* text);
  void Clear();
  void MakeBumpTexture();

  // Configurations.
  void SelectConfigData();
  void SetConfig(int config, int reversed);
  void ReverseConfig();
  void CountCheckpoints();
  void PrepareObjects(int all);
  void BuildConfigObjects();
  void RegisterPlacedObject(PlacedObject* object);
  void RegisterLampCarrier(PlacedObject* object);
  void BuildMapSquares();
  int GetStartCount() const;
  void GetStartPosition(FixedVec* point, float* heading, int index) const;
  void GetPitPosition(FixedVec* point, float* heading, int index) const;
  bool IsDirtTrack() const;
  int FindCameraForPoint(const FixedVec& point) const;
  // Places the current view at the camera object (an object index) to
  // look at the point: the zoom into fov, locked 1 when the camera fixes
  // the view. 0 when the index names no camera object.
  int GetCameraView(const FixedVec& point, int camera, float* fov, int* locked);
  void GetPathInfoFileName(char* name, int size) const;
  void LoadPathInfo();
  int SavePathInfo() const;
  // The configuration's own name from the file, "unknown" without one.
  const char* GetFileConfigName() const;
  // The track table's name of the configuration, else the file's.
  const char* GetConfigName() const;
  // Keeping the paths' object lists in step with the object list: an index
  // appended to or removed from every path's and node's lists; an object
  // deleted (the last moves into its slot); a layout's added objects removed.
  void AppendObjectToPaths(int index);
  void RemoveObjectFromPaths(int index);
  void DeleteObject(int index);
  void RemoveAddedObjects();

  char TrackName[32]{};
  int32_t LoadState{};
  int32_t LoadPos{};
  int32_t Version{};
  int32_t BuildMeshes{};
  int32_t RebuildParam{};
  BinaryFile WorldFile, LightFile;
  char ProgressText[64]{};
  char VenueCode[4]{};
  int32_t LoadFailed{};
  int32_t ConfigIndex{1};
  int32_t Reversed{};
  int32_t ConfigCount{};
  TrackConfig* Configs{};
  MaterialList Materials;
  float CrowdDensity{0.5f};
  int32_t ObjectsCentreX{}, ObjectsCentreY{}, ObjectsHalfExtent{};
  float ShadowLength{}, ShadowHeight{};
  StartGrid* Grid{};  // the configuration's start grid, null when none
  int StartCount{}, PitCount{}, PitLaneObjectCount{};
  PlacedObject* Starts[MaxStarts]{};
  PlacedObject* Pits[MaxStarts]{};
  PlacedObject* PitLaneObjects[MaxStarts]{};
  Colour4 LampOn[4]{};
  int32_t CameraPointCount{}, CameraTriangleCount{};
  CameraZonePoint CameraPoints[MaxZonePoints]{};
  CameraZoneTriangle CameraTriangles[MaxZonePoints]{};
  int32_t AddedObjectCount{};
  int32_t ObjectCount{};
  WorldObject** Objects{};  // MaxObjects slots
  int32_t DuplicatorCount{};
  Duplicator* Duplicators{};
  float LodBias[17]{};
  int32_t GridMaxX{}, GridMaxY{};
  int32_t GridCellDepth{65536 * 64};
  int32_t BumpSeed{30168}, BumpCount{32}, BumpRadius{48};
  int8_t BumpMap[65536]{};
  uint8_t BumpRamp[256]{};
  // Paths of the selected configuration: always; with nodes; driving; with
  // path information.
  TrackPath* ConfigPath{};
  TrackPath* NodePath{};
  TrackPath* DrivingPath{};
  TrackPath* InfoPath{};

  float Gravity{-9.81f};
  // Light schemes and the selected one (0-based).
  int LightSchemeIndex{};
  int LightSchemeCount{};
  LightScheme* LightSchemes{};
  // The sky of the selected scheme: null without a sky texture or graphics.
  Material* SkyMaterial{};
  // The dome: no file names its size, so it stands within the draw distance.
  float SkyRadius{1000.0f}, SkyHeight{250.0f};  // metres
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
  // The wind: mean and current direction (radians) and speed (m/s), their
  // rates, and the velocity the cars feel (x, y, 0).
  float WindMeanDir{}, WindDir{}, WindDirRate{};
  float WindMeanSpeed{}, WindSpeedRoot{}, WindSpeed{}, WindSpeedRate{};
  float Wind[3]{};
  // The start lights: 0 waiting for the first red, 1..3 reds lit, 4 green.
  uint32_t LightClock{};  // ms since the lights were set up
  StartLamp Lamps[4]{};   // l_red1, l_red2, l_red3, l_green
  uint32_t NextLampTime{};
  int LightState{4};
  int32_t LightRaceLength{};  // the race length the lights run for, 0 practice

  // Once a 10 ms step: the wind drifts, the lights run.
  void Step();
  // Sets up the lights and the wind for a race of the length and start
  // delay (seconds) with the wind setting (0 none, 1 low, 2 high); online
  // the wind arrives by packet instead.
  void InitWind(int raceLength, int startDelay, int windSetting, int online);
  // Takes a negative or non-finite value (from other computers) as 0.
  void SetWind(float speed, float direction);
  void StartLightsGreen();
  // Writes the lamp's on or off colour into its colour words.
  void SetLamp(int lamp, int on);
  void ResetStartLights();
  // The second and third reds take the first's colours; the carriers build
  // their shapes again with the new colours.
  void RefreshLampObjects();
  // Forgets the lamps' colour words and the carriers.
  void ClearLampSlots();
  // The duplicator of the lamp carriers: -1 none yet, -2 carriers disagree.
  int32_t LampModel{-1};
  int LampCarrierCount{};
  PlacedObject* LampCarriers[16]{};
  // The wind vector from the current speed and direction.
  void UpdateWindVector();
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
  // its body's radius around its body's position covers. Never allocates.
  void GridInsert(WorldObject* object);
  void GridRemove(WorldObject* object);
  // The movable objects of the selected configuration and direction get
  // their bodies at rest and enter the grid: not position markers, nor
  // objects whose sphere lies outside the division. Not on a dedicated host
  // without graphics.
  void BuildGrid();
  // Every body freed, the movable list and the grid emptied.
  void FreeGrid();
  // FreeGrid, BuildGrid and the race's cars back in the physics list (a
  // layout change).
  void RebuildGrid();
  // Takes the object out of the grid and the movable list (before it is
  // deleted or detached).
  void ForgetMovable(WorldObject* object);
  // Releases the drawables of every duplicator (before a display change and
  // at the end of a session); they are built again when next drawn.
  void FreeDuplicatorMeshes();
  // Draws every moving placed object at its body (after World::Draw).
  void DrawMovingObjects();

  // Pit lane and timing of the current configuration.
  enum { MaxPitBoxes = 32 };
  int PitZoneCount{};
  PitLaneZone* PitZones[MaxPitZones]{};
  int32_t PitZoneCentreX{}, PitZoneCentreY{};  // 16.16, the zones' common centre
  float PitZoneRadiusSq{};                     // m²; points at or beyond it are in no zone
  int PitBoxCount{};
  WorldObject* PitBoxes[MaxPitBoxes]{};  // null where empty
  int32_t CheckpointCount{1};            // timing lines of a lap of the configuration, the finish line too
  int32_t LayoutCheckpointCount{-1};     // the loaded layout's, -1 when it gives none
  uint8_t LapFlag{};                     // set whenever a car completes a lap
  TrackPath* Path{};                     // the configuration's driving path, null when none

  // The zone that holds the 16.16 point strictly inside, or null.
  const PitLaneZone* FindPitLaneZone(int32_t x, int32_t y) const;
  // The smallest speed limit of the zones, km/h; 255 when there is none.
  int GetSpeedLimit() const;
  // Timing lines of a lap, the finish line counted: the layout's count when
  // it gives one, else the configuration's.
  int GetCheckpointCount() const { return LayoutCheckpointCount >= 0 ? LayoutCheckpointCount : CheckpointCount; }

  // Drawing (once a frame, after the cars) and the merged world meshes.
  enum { MaxWorldMeshes = 512, MaxBatchObjects = 128, MaxBatchCount = 0x6000, MaxTextureNames = 256 };
  // visible: one byte per object, drawn when it has listBit; null: the
  // configuration's objects of the direction. Nothing while loading.
  void Draw(const uint8_t* visible, int listBit, int shadowParam, int pathFirst, int pathLast);
  void ResetAlphaTree();
  // 0 when the tree is full.
  int AddAlphaObject(WorldObject* object, int32_t key);
  int AddAlphaObjectFirst(WorldObject* object, int32_t key);
  int AddAlphaCar(void* car, int32_t key);
  void StartRebuild(int param);
  void StartPreload();
  // One call of the rebuilding state; 1 once it is finished.
  int RebuildStep();
  void ReleaseVertexBuffers();
  void ReleaseObjectMeshes();
  void ReloadTextures();
  // Light schemes: selects one (clamped; a change rebuilds what the device
  // holds), applies it to the view, loads its sky.
  void SetLightScheme(int index);
  void ApplyLightScheme(int rebuildLightMap);
  void LoadSkyTextures();
  // "%s_E" of the sky name into out; 1 when its picture exists.
  int GetEnvMapName(char* out, int size) const;
  Material* SecondSkyMaterial{};
  Material* EnvMaterial{};
  FixedVec SunDirection{0, 0, 65536};  // towards the sun, 16.16
  int WorldMeshCount{};
  Mesh* WorldMeshes[MaxWorldMeshes]{};
  int RebuildLevel{}, RebuildSubState{}, RebuildCursor{}, RebuildPass{}, LevelFinished{};
  int TextureNameCount{};
  char (*TextureNames)[32]{};
  // Draws the car's body from the alpha tree (the car drawing sets it).
  static void (*DrawAlphaCar)(void* car);

 private:
  int MergeWorldMesh();
  void StartRebuildLevel();
  void CollectTextureNames();
  int RunState();
  int ReadConfigs(BinaryFile& file, int paths);
  void FreeSquares();
  WorldObject** squareStore_{};

 public:
  // The solids' boxes of the map squares, in the order of their lists.
  struct SquareBox {
    int32_t MinX, MaxX, MinY, MaxY;
  };
  const SquareBox* SquareBoxes(const CollisionCell& cell) const { return squareBoxes_ + (cell.Solids - squareStore_); }

 private:
  SquareBox* squareBoxes_{};
  WorldObject** movableStore_{};  // the movable list when the grid built it
  GridNode nodes_[MaxGridNodes]{};
  GridNode* freeNodes_{};
  int nodesUsed_{};
};

// The one loaded world, null when none.
extern World* CurrentWorld;

// A ray against the solid surfaces of the map square holding its start: the
// segment runs from start - vector to start. True on a hit.
bool TraceTrackRay(const FixedVec& start, const FixedVec& vector, HitBlock& hit);
// Height (16.16) of the ground below the point: from the top, a ray from
// height 0 50 m down; else from 2 m above to 2 m below. 0 without a hit or
// without a session.
int32_t GetGroundBelow(int32_t x, int32_t y, int32_t z, int fromTop);
// Whether a game session exists; null counts as none.
extern bool (*HasGameSession)();
// Makes the object of the record at the file's position; null when the type
// has no class or the record is damaged.
WorldObject* CreateWorldObject(BinaryFile& file, int version, int schemes);

// The loaded world's pit-lane speed limit, 255 without a world or a limit.
inline int WorldSpeedLimit() { return CurrentWorld ? CurrentWorld->GetSpeedLimit() : 255; }
