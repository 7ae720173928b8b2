// The world record's life and its time-sliced loader.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "platform/clock.h"
#include "race/race.h"
#include "ui/message_lines.h"
#include "world/lit_object.h"
#include "world/placed_object.h"
#include "world/scenery_objects.h"
#include "world/strip_object.h"
#include "world/surface_object.h"
#include "world/track_table.h"
#include "world/world.h"
#include "world/layout_files.h"
#include "world/world_reading.h"

// Loads a track's world in slices, so the caller can keep running between them. StartLoad opens
// and checks the file, BeginLoad empties the world, and repeated LoadStep calls then run one
// RunState state each until 1 comes back. The states up to the lighting info consume the open
// files in sequence, so their order and their reads must match the file layout. Later states work
// on what was read, ending in the optional mesh rebuild. LoadPos carries progress within a state
// between calls, and a damaged file empties the world again.
World* CurrentWorld = nullptr;
// In units of LoaderClock. The loops look at the clock between items, so one slow item can overrun
// it.
int LoadBudget = 50;
uint32_t (*LoaderClock)() = TimeGetTime;

static const Colour4 FailureColour{250, 140, 120, 0};

// Failure paths call this for either file, including a light file that was not opened.
static void Release(BinaryFile& file) {
  if (file.Stream) file.Close();
}

World::World() {
  for (int i = 0; i < 3; ++i) LampOn[i] = Colour4{255, 30, 30, 1};
  LampOn[3] = Colour4{30, 255, 30, 1};
  // The trailing () makes all slots null. The array lasts as long as the world; Clear deletes the
  // objects but keeps it.
  Objects = new WorldObject*[MaxObjects]();
}

World::~World() {
  // Clear walks Objects, so it must run before that array is deleted.
  Clear();
  Release(WorldFile);
  Release(LightFile);
  FreeSquares();
  Materials.Free();
  delete[] Objects;
  if (CurrentWorld == this) CurrentWorld = nullptr;
}

void World::SetProgressText(const char* text) { snprintf(ProgressText, sizeof ProgressText, "%s", text); }


// Works on a half-read world, because arrays are tested before their counts are trusted. It closes
// neither WorldFile nor LightFile; LoadStep and the destructor release them separately.
void World::Clear() {
  FreeGrid();
  ReleaseVertexBuffers();
  ForgetLayout();
  delete[] TextureNames;
  TextureNames = nullptr;
  TextureNameCount = 0;
  RebuildSubState = 0;
  LoadState = WL_DONE;
  // A count may stand without its array (a load refused before it was read).
  for (int i = 0; Configs && i < ConfigCount; ++i) FreePath(&Configs[i].Path);
  delete[] Configs;
  Configs = nullptr;
  ConfigCount = 0;
  for (int i = 0; Duplicators && i < DuplicatorCount; ++i) Duplicators[i].Free();
  delete[] Duplicators;
  Duplicators = nullptr;
  DuplicatorCount = 0;
  // Only slots below ObjectCount are live, so setting the count to zero retires the pointers left
  // in the array.
  for (int i = 0; Objects && i < ObjectCount; ++i) delete Objects[i];
  ObjectCount = 0;
  AddedObjectCount = 0;
  delete[] LightSchemes;
  LightSchemes = nullptr;
  LightSchemeCount = 0;
  LightSchemeIndex = 0;
  ConfigPath = NodePath = DrivingPath = InfoPath = nullptr;
  Path = nullptr;
  Grid = nullptr;
  StartCount = PitCount = PitLaneObjectCount = PitZoneCount = PitBoxCount = 0;
  CameraPointCount = CameraTriangleCount = 0;
  // The squares and grid heads point at what was freed.
  FreeSquares();
  for (GridNode*& head : MovableGrid) head = nullptr;
}

// Returns 1 with WorldFile open and the first state set, or 0 after a message. On failure Clear
// has not run, so the earlier contents remain although TrackName already holds the new name.
int World::StartLoad(const char* name, const char* venueCode, int buildMeshes, int rebuildParam, int config,
                     int reversed, int lightScheme) {
  snprintf(TrackName, sizeof TrackName, "%s", name ? name : "");
  const int row = FindTrackInfo(TrackName, nullptr);
  if (row < 0) {
    AddMessage("Unknown track", &FailureColour, -1);
    return 0;
  }
  // The venue code is the table's: the first two letters of the name are not
  // every venue's code.
  (void)venueCode;
  // Just two letters are copied, so the zeroing supplies the terminator that formatting the light
  // file's path relies on.
  memset(VenueCode, 0, sizeof VenueCode);
  memcpy(VenueCode, TrackTable[row].Code, 2);
  char path[64];
  snprintf(path, sizeof path, "data\\wld\\%s.wld", TrackName);
  int reserved = 0, version = 0;
  if (!WorldFile.Open(nullptr, path, "ZNWORL", &reserved, &version, 250, 0)) {
    AddMessage("Track not found", &FailureColour, -1);
    return 0;
  }
  if (version < 249) {
    WorldFile.Close();
    AddMessage("Obsolete track", &FailureColour, -1);
    return 0;
  }
  Version = version;
  // These are requests, stored unchecked. WL_PATHS and WL_LIGHT_SCHEMES bring them into range once
  // the file has given the counts.
  ConfigIndex = config;
  Reversed = reversed;
  LightSchemeIndex = lightScheme;
  // With zero here the load ends after path adjustment and does not enter WL_REBUILDING.
  BuildMeshes = DedicatedMode < 2 ? buildMeshes : 0;
  RebuildParam = rebuildParam;
  BeginLoad();
  return 1;
}

void World::BeginLoad() {
  // The clear forgets the schemes, not the one asked for.
  const int scheme = LightSchemeIndex;
  // Clear also sets LoadState to WL_DONE, so the first state has to be set after it.
  Clear();
  LightSchemeIndex = scheme;
  CurrentWorld = this;
  SetProgressText("Paths");
  LoadFailed = 0;
  LoadState = WL_PATHS;
}

// Indexed by LoadState, so the order must follow the state numbers.
static const char* const StateTexts[] = {"FINISHED", "Paths", "Colours", "Duplicators", "Light schemes",
                                         "Reading objects", "Lighting info", "Bump textures",
                                         "Initialising colours", "Check points", "Extra data", "Start objects",
                                         "Map squares", "Path initialisation", "Average colours",
                                         "Loading textures", "Path adjustment", "Rebuilding"};

// Returns 0 while another call is needed and 1 when no step is left. After a failure the next call
// also returns 1, with an empty world and LoadFailed still set until BeginLoad.
int World::LoadStep() {
  // WL_PATHS can set LoadFailed and return 0 without cleaning up; its half-read data is dropped
  // here on the following call.
  if (LoadFailed) {
    Clear();
    Release(WorldFile);
    Release(LightFile);
    return 1;
  }
  if (LoadState < 1 || LoadState > 17) {
    LoadState = WL_DONE;
    SetProgressText("FINISHED");
    return 1;
  }
  const int before = LoadState;
  const int result = RunState();
  if (result < 0) {
    // A damaged file: nothing of it stays.
    char text[96];
    snprintf(text, sizeof text, "Could not open file : data\\wld\\%s.wld", TrackName);
    AddErrorMessage(text);
    Clear();
    Release(WorldFile);
    Release(LightFile);
    LoadFailed = 1;
    return 0;
  }
  // The text changes only on a change of state. State 17 is left out because StartRebuild and
  // RebuildStep set their own texts.
  if (LoadState != before && LoadState >= 0 && LoadState < 17) SetProgressText(StateTexts[LoadState]);
  return result;
}

// Names and image sizes come from WorldFile, while the path comes from the file passed in. With
// paths zero the paths are skipped and WL_PATHS reads them afterwards from the light file.
int World::ReadConfigs(BinaryFile& file, int paths) {
  for (int i = 0; i < ConfigCount; ++i) {
    TrackConfig& c = Configs[i];
    ReadWorldName(WorldFile, c.Name, 16);
    if (paths && !ReadPath(&c.Path, file, Version)) return 0;
    c.ImageRows = (int16_t)WorldFile.ReadShort();
    c.ImageColumns = (int16_t)WorldFile.ReadShort();
  }
  return !WorldFile.PastEnd;
}

// Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32.
static uint32_t Elapsed(uint32_t start) { return LoaderClock() - start; }

// One state; 1 when the load is finished, 0 to go on, -1 when the file is damaged.
int World::RunState() {
  const uint32_t start = LoaderClock();
  BinaryFile& f = WorldFile;
  switch (LoadState) {
    case WL_PATHS: {
      for (int i = 0; i < 12; ++i) LodBias[i] = f.ReadFloat();
      // The file holds twelve values; entries 12 to 16 repeat the first.
      for (int i = 12; i < 17; ++i) LodBias[i] = LodBias[0];
      // The cast keeps the sign, so a stored 0xFFFF becomes -1 and is refused below.
      const int count = (int16_t)f.ReadShort();
      const int lightFile = (int16_t)f.ReadShort();
      if (count < 0 || count > MaxConfigs) {
        // Returning 0 instead of -1 keeps LoadStep from adding its own error message; the next
        // call does the cleaning.
        Release(WorldFile);
        LoadFailed = 1;
        return 0;
      }
      if (lightFile) {
        char path[64];
        // Named by venue code, not track name, so tracks with the same code open the same light
        // file.
        snprintf(path, sizeof path, "data\\wld\\%s.lgh", VenueCode);
        int reserved = 0, version = 0;
        if (!LightFile.Open(nullptr, path, "ZNLGHT", &reserved, &version, 250, 0)) {
          AddErrorMessage("WLD : MISSING FILE");
          Release(WorldFile);
          LoadFailed = 1;
          return 0;
        }
      }
      // Set before the paths are read, so that Clear also frees those of a load that fails midway.
      ConfigCount = count;
      Configs = count ? new TrackConfig[count]() : nullptr;
      if (!ReadConfigs(f, !lightFile)) return -1;
      if (lightFile)
        for (int i = 0; i < ConfigCount; ++i)
          if (!ReadPath(&Configs[i].Path, LightFile, Version)) return -1;
      // The selection.
      if (ConfigCount == 0) {
        ConfigIndex = 0;
        Reversed = 0;
      } else {
        // ConfigIndex counts from 1, and 0 is kept for a track without configurations. With three
        // configurations a request of 0 becomes 1 and 7 becomes 3.
        ConfigIndex = ConfigIndex < 1 ? 1 : (ConfigIndex > ConfigCount ? ConfigCount : ConfigIndex);
        TrackPath& path = Configs[ConfigIndex - 1].Path;
        // The flag is cleared before ReverseConfig does the reversing. A path without the
        // Reversible flag drops the request.
        if (Reversed && (path.Flags & TrackPath::Reversible)) {
          Reversed = 0;
          ReverseConfig();
        } else {
          Reversed = 0;
        }
        SelectConfigData();
        if (InfoPath) LoadPathInfo();
      }
      LoadState = WL_COLOURS;
      return 0;
    }
    case WL_COLOURS:
      // The value is unused, but it must be read to keep the stream in step.
      f.ReadInt();
      if (!Materials.Read(f, Version)) return -1;
      LoadState = WL_DUPLICATORS;
      return 0;
    case WL_DUPLICATORS: {
      ShadowLength = f.ReadFloat();
      ShadowHeight = f.ReadFloat();
      const int count = f.ReadInt();
      // Each record takes at least 28 bytes, so a count of 1000 is refused unless 28000 bytes are
      // left. This stops a damaged count before it reaches new.
      if (!WorldCountFits(f, count, 28)) return -1;
      DuplicatorCount = count;
      Duplicators = count ? new Duplicator[count]() : nullptr;
      // The reader is given the material count, so the colours state has to come first.
      for (int i = 0; i < count; ++i)
        if (!Duplicators[i].Read(f, Version, Materials.Count)) return -1;
      LoadState = WL_LIGHT_SCHEMES;
      return 0;
    }
    case WL_LIGHT_SCHEMES: {
      f.ReadInt();
      const int count = f.ReadInt();
      if (count < 1 || !WorldCountFits(f, count, 80)) return -1;  // a venue needs a scheme
      LightSchemeCount = count;
      LightSchemes = new LightScheme[count]();
      int row = -1;
      // The loop does not stop at a match, so the last row with this venue code wins.
      for (int i = 0; i < TrackInfoCount; ++i)
        if (!strncasecmp(TrackTable[i].Code, VenueCode, 2)) row = i;
      for (int i = 0; i < count; ++i) {
        LightScheme& s = LightSchemes[i];
        if (!s.Read(f)) return -1;
        // A flagged scheme takes its time of day and sky from the track table, which is consulted
        // for the first four schemes. A fifth scheme, or a venue without a row, keeps 3 and 0.
        if (s.TableFlag) {
          s.TableFlag = 0;
          s.TimeOfDay = 3;
          s.Sky = 0;
          if (row >= 0 && i < 4) {
            s.TimeOfDay = TrackTable[row].TimeOfDay[i];
            s.Sky = TrackTable[row].Sky[i];
          }
        }
      }
      if (LightSchemeIndex < 0) LightSchemeIndex = 0;
      if (LightSchemeIndex >= count) LightSchemeIndex = count - 1;
      const int objects = f.ReadInt();
      // Four bytes is the shortest record head in CreateWorldObject: type, flags and the two-byte
      // configuration mask.
      if (objects < 0 || objects > MaxObjects || !WorldCountFits(f, objects, 4)) return -1;
      LoadPos = objects;  // objects to read; counted down below
      LoadState = WL_READING_OBJECTS;
      return 0;
    }
    case WL_READING_OBJECTS: {
      // The clock is tested after the work, so each call reads at least one object even when the
      // budget is zero.
      do {
        // LoadPos stays at the total while ObjectCount climbs towards it, so the next call resumes
        // at the right record.
        if (ObjectCount >= LoadPos) break;
        WorldObject* object = CreateWorldObject(f, Version, 0);
        if (!object) return -1;
        Objects[ObjectCount++] = object;
      } while (Elapsed(start) < (uint32_t)LoadBudget);
      if (ObjectCount < LoadPos) return 0;
      CameraPointCount = f.ReadInt();
      // A point is two 4-byte integers; a triangle below is four integers and a float, hence 20.
      if (CameraPointCount < 0 || CameraPointCount > MaxZonePoints || !WorldCountFits(f, CameraPointCount, 8))
        return -1;
      for (int i = 0; i < CameraPointCount; ++i) {
        CameraPoints[i].X = f.ReadInt();
        CameraPoints[i].Y = f.ReadInt();
      }
      CameraTriangleCount = f.ReadInt();
      if (CameraTriangleCount < 0 || CameraTriangleCount > MaxZonePoints ||
          !WorldCountFits(f, CameraTriangleCount, 20))
        return -1;
      for (int i = 0; i < CameraTriangleCount; ++i) {
        CameraZoneTriangle& t = CameraTriangles[i];
        t.A = f.ReadInt(), t.B = f.ReadInt(), t.C = f.ReadInt(), t.Camera = f.ReadInt(), t.Floor = f.ReadFloat();
        // Corners index CameraPoints, so a bad one is caught here once, before the triangles are
        // used.
        for (int32_t corner : {t.A, t.B, t.C})
          if (corner < 0 || corner >= CameraPointCount) return -1;
      }
      for (Colour4& c : LampOn) ReadColour4(&c, f);
      f.ReadInt();
      f.ReadInt();
      CrowdDensity = f.ReadFloat();
      // One test covers the reads since the last count check; the loops above do not test each
      // value.
      if (f.PastEnd) return -1;
      LoadPos = 0;
      LoadState = WL_LIGHTING_INFO;
      return 0;
    }
    case WL_LIGHTING_INFO: {
      // Without a separate light file the lighting follows in the world file, right where the last
      // state stopped reading.
      BinaryFile& lf = LightFile.Stream ? LightFile : WorldFile;
      // The data holds all lit objects of scheme 0, then those of scheme 1, and so on. Room for
      // all schemes is made on the first pass, which always runs because at least one scheme is
      // required.
      for (int s = 0; s < LightSchemeCount; ++s)
        for (int i = 0; i < ObjectCount; ++i) {
          if (!Objects[i]->IsLit()) continue;
          LitObject* lit = static_cast<LitObject*>(Objects[i]);
          if (s == 0) lit->AllocateLighting(LightSchemeCount);
          if (!lit->ReadLighting(s, lf, Version)) return -1;
        }
      if (lf.PastEnd) return -1;
      // Nothing after this point reads from either file.
      Release(WorldFile);
      Release(LightFile);
      // Strips and surfaces name their neighbours by object index.
      for (int i = 0; i < ObjectCount; ++i) {
        WorldObject* o = Objects[i];
        // Gives null for an index out of range or an object that is not a strip, which makes the
        // cast below valid.
        auto strip = [this](int index) -> StripObject* {
          if (index < 0 || index >= ObjectCount || Objects[index]->GetType() != 8) return nullptr;
          return static_cast<StripObject*>(Objects[index]);
        };
        if (o->GetType() == 4) {
          const PlacedObject* p = static_cast<PlacedObject*>(o);
          // -1 is accepted as naming no duplicator.
          if (p->DuplicatorIndex < -1 || p->DuplicatorIndex >= DuplicatorCount) return -1;
        } else if (o->GetType() == 5) {
          const ModelObject* m = static_cast<ModelObject*>(o);
          if (m->DuplicatorIndex < -1 || m->DuplicatorIndex >= DuplicatorCount) return -1;
        } else if (o->GetType() == 14) {
          if (static_cast<ClothBanner*>(o)->MaterialIndex < 0 ||
              static_cast<ClothBanner*>(o)->MaterialIndex >= Materials.Count)
            return -1;
        }
        if (o->GetType() == 8) {
          StripObject* s = static_cast<StripObject*>(o);
          if (s->MaterialIndex >= Materials.Count) return -1;
          if (s->Flags & StripObject::Spanning) {
            s->LinkedStrips[0] = strip(s->Linked[0]);
            s->LinkedStrips[1] = strip(s->Linked[1]);
            // A spanning strip may link neither to itself nor to another spanning strip, so
            // following a link takes one step and cannot loop.
            if (!s->LinkedStrips[0] || !s->LinkedStrips[1] || s->LinkedStrips[0] == s || s->LinkedStrips[1] == s ||
                (s->LinkedStrips[0]->Flags & StripObject::Spanning) ||
                (s->LinkedStrips[1]->Flags & StripObject::Spanning))
              return -1;
          }
        } else if (o->GetType() == 9) {
          SurfaceObject* surface = static_cast<SurfaceObject*>(o);
          surface->Start = strip(surface->StartIndex);
          surface->End = strip(surface->EndIndex);
          if (!surface->Start || !surface->End) return -1;
          // Spanning strips take their points when prepared; the others
          // must hold the curves' points now.
          for (int k = 0; k < surface->CurveCount; ++k) {
            const SurfaceCurve& c = surface->Curves[k];
            if (c.StartPoint < 0 || c.EndPoint < 0) return -1;
            if (!(surface->Start->Flags & StripObject::Spanning) && c.StartPoint >= surface->Start->PointCount) return -1;
            if (!(surface->End->Flags & StripObject::Spanning) && c.EndPoint >= surface->End->PointCount) return -1;
          }
          for (int k = 0; k < surface->LinkCount; ++k)
            if (surface->Links[k].MaterialIndex < 0 || surface->Links[k].MaterialIndex >= Materials.Count) return -1;
        }
      }
      // Object indexes of the paths' lists.
      for (int c = 0; c < ConfigCount; ++c) {
        const TrackPath& path = Configs[c].Path;
        auto listGood = [this](const IndexList& list) {
          for (int k = 0; k < list.Count; ++k)
            if (list.Entries[k].Index < 0 || list.Entries[k].Index >= ObjectCount) return false;
          return true;
        };
        for (const IndexList& list : path.StartLists)
          if (!listGood(list)) return -1;
        for (int n = 0; n < path.NodeCount; ++n)
          for (const IndexList& list : path.Nodes[n].DeltaLists)
            if (!listGood(list)) return -1;
      }
      LoadPos = 0;
      LoadState = WL_BUMP_TEXTURES;
      return 0;
    }
    case WL_BUMP_TEXTURES:
      MakeBumpTexture();
      LoadState = WL_INITIALISING_COLOURS;
      return 0;
    case WL_INITIALISING_COLOURS:
      Materials.ComputeVertexColours();
      LoadState = WL_CHECK_POINTS;
      return 0;
    case WL_CHECK_POINTS:
      CountCheckpoints();
      LoadState = WL_EXTRA_DATA;
      return 0;
    case WL_EXTRA_DATA:
      PrepareObjects(1);
      LoadState = WL_START_OBJECTS;
      return 0;
    case WL_START_OBJECTS:
      BuildConfigObjects();
      LoadState = WL_MAP_SQUARES;
      return 0;
    case WL_MAP_SQUARES:
      BuildMapSquares();
      LoadState = WL_PATH_INITIALISATION;
      return 0;
    case WL_PATH_INITIALISATION:
      // Without a race the wind is set up with zero length and delay.
      InitWind(CurrentRace ? CurrentRace->RaceLength : 0, CurrentRace ? CurrentRace->StartDelay : 0, 0, 0);
      LoadSkyTextures();
      LoadPos = 0;
      LoadState = Config::CustomTextures ? WL_AVERAGE_COLOURS : WL_LOADING_TEXTURES;
      return 0;
    case WL_AVERAGE_COLOURS:
      Materials.ComputeAverageColours();
      LoadPos = 0;
      LoadState = WL_LOADING_TEXTURES;
      return 0;
    case WL_LOADING_TEXTURES:
      // One material at least a call, more while the budget lasts.
      do {
        if (LoadPos >= Materials.Count) break;
        Materials.Items[LoadPos++].LoadTexture();
      } while (Elapsed(start) < (uint32_t)LoadBudget);
      if (LoadPos < Materials.Count) return 0;
      LoadState = WL_PATH_ADJUSTMENT;
      return 0;
    case WL_PATH_ADJUSTMENT:
      if (ConfigPath) BuildPathTiming(ConfigPath);
      if (BuildMeshes) {
        // StartRebuild sets LoadState itself, so the following calls go to RebuildStep.
        StartRebuild(RebuildParam);
        return 0;
      }
      LoadState = WL_DONE;
      SetProgressText("FINISHED");
      return 1;
    case WL_REBUILDING:
      return RebuildStep();
    default:
      LoadState = WL_DONE;
      return 1;
  }
}

// Sums up to 64 smooth bumps into a 256 by 256 map that tiles at its edges. The same seed, count
// and radius give the same map.
void World::MakeBumpTexture() {
  const int radiusSq = BumpRadius * BumpRadius;
  int amplitude[64], column[64], row[64];
  uint32_t x = (uint32_t)BumpSeed & 0xFFFF;
  const int count = BumpCount < 64 ? BumpCount : 64;
  for (int b = 0; b < count; ++b) {
    // Each bump takes three steps of a 16-bit generator. Seed 1 gives 6, 31 and 156: amplitude 6 -
    // 32 = -26, then column and row 0 from the high bytes.
    x = (5 * x + 1) & 0xFFFF;
    amplitude[b] = (int)(x % 65) - 32;
    x = (5 * x + 1) & 0xFFFF;
    column[b] = (int)(x >> 8);
    x = (5 * x + 1) & 0xFFFF;
    row[b] = (int)(x >> 8);
  }
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      int value = 0;
      for (int b = 0; b < count; ++b) {
        // The cast to eight signed bits takes the shorter way round the edge: column 250 and a
        // bump at 5 differ by 245, which becomes -11.
        const int dc = (int8_t)(uint8_t)(c - column[b]), dr = (int8_t)(uint8_t)(r - row[b]);
        const int d = dc * dc + dr * dr;
        // This also keeps a zero radius from reaching the division.
        if (d >= radiusSq) continue;
        // t is the squared distance as a 16.16 fraction of the squared radius, from 0 at the
        // centre to just under 1.
        const int64_t t = ((int64_t)d << 16) / radiusSq;
        const int64_t t2 = (t * t) >> 16, t3 = (t2 * t) >> 16;
        // The curve 2t^3 - 3t^2 + 1 falls from 65536 at the centre to 0 at the rim. With t at
        // 32768 it gives 16384 - 49152 + 65536 = 32768, so an amplitude of 20 adds 10.
        const int64_t falloff = 2 * t3 - 3 * t2 + 65536;
        value += (int)(((int64_t)amplitude[b] * 65536 * falloff) >> 32);
        // Clamping after each bump makes their order matter: 30 + 10 is cut to 32, and a following
        // -5 leaves 27.
        value = value < -32 ? -32 : (value > 32 ? 32 : value);
      }
      BumpMap[r * 256 + c] = (int8_t)value;
    }
  // One cosine period from 0 up to 64 and back: entry 0 is 0, entry 64 is 32 and entry 128 is 64.
  for (int k = 0; k < 256; ++k) BumpRamp[k] = (uint8_t)std::lround(32.0 * (1.0 - std::cos(2.0 * M_PI * k / 256.0)));
}
