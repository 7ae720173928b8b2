// The world file: written and read back byte for byte, every object type,
// truncations and bad counts refused with the file's path, the loader's
// time slices, and the selection of a configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "frame/binary_file.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "content_builder.h"
#include "venue_builder.h"
#include "world/pit_lane_zone.h"
#include "world/placed_object.h"
#include "world/scenery_objects.h"
#include "world/start_grid.h"
#include "world/strip_object.h"
#include "world/surface_object.h"
#include "world/venue_fixture.h"
#include "world_writer.h"

namespace {

// The loader's messages quote the path in this backslash spelling, so the truncation test compares
// against it. NativePath turns it into a path the standard library can open.
const char* const WorldPath = "data\\wld\\Gravenmoor.wld";

// A list of one entry (appending needs a first entry).
void SetList(IndexList& list, int index) {
  // The index is narrowed to 16 bits, so it must fit an int16_t. The second field is the entry's
  // flags, here 1.
  IndexList one;
  one.Count = 1;
  one.Entries = new IndexEntry[1]{IndexEntry{(int16_t)index, 1, 0}};
  list.Assign(one);
}

// A small world of every object type on a 100 m road patch: two
// configurations, a path with lists and images, lighting with data.
void MakeTestWorld(World* w) {
  // The patch supplies strips as objects 0 and 1 and the surface as object 2. The tests below
  // reach objects by number, so a change in the order of the additions shifts their indexes too.
  BuildRoadPatchWorld(-50, 50, -50, 50, w);
  delete[] w->LightSchemes;
  // The scheme count has to be set before objects are added, because add() sizes the lighting of
  // lit objects by it.
  w->LightSchemeCount = 2;
  w->LightSchemes = new LightScheme[2]();
  w->LightSchemes[1].TimeOfDay = 5;
  TrackConfig* configs = new TrackConfig[2]();
  for (int i = 0; i < 2; ++i) {
    // Gives "Config 1" and "Config 2", which fit the 16 bytes of the name.
    snprintf(configs[i].Name, 16, "Config %d", (i + 1) & 7);
    configs[i].ImageRows = 24, configs[i].ImageColumns = 6;
  }
  delete[] w->Configs;
  w->Configs = configs;
  w->ConfigCount = 2;
  // Configuration 1 as the loader counts them, from one. It alone gets the Reversible flag; the
  // test of reversed loading relies on configuration 2 having none.
  TrackPath& path = configs[0].Path;
  path.Flags = TrackPath::Closed | TrackPath::Driving | TrackPath::Reversible | TrackPath::HasEcho;
  path.NodeCount = 10;
  path.Nodes = new PathNode[10];
  for (int i = 0; i < 10; ++i) {
    PathNode& n = path.Nodes[i];
    // Positions are 16.16 fixed point, so the ten nodes run along x from -20 m (i = 0) to 16 m (i
    // = 9) in steps of 4 m.
    n.Position = FixedVec{(int32_t)((i - 5) * 4 * 65536), 0, 0};
    n.Direction = Vec3{1.0f, 0.0f, 0.0f};
    n.LeftLimit = -6, n.RightLimit = 6, n.LeftOuter = -7, n.RightOuter = 7;
    n.NodeId = i;
    // The marked byte differs from node to node, so echo data that ends up at the wrong node
    // changes the file.
    n.Echo[i] = 7;
    // The entries name objects 0, 1 and 2, all of which exist. The "delta entry" case below
    // appends 13, one past the last of the 13 objects.
    SetList(n.DeltaLists[0], i % 3);
  }
  SetList(path.StartLists[1], 1);
  path.LightImageCount = 2;
  path.LightImages = new PathLightImage[2]();
  // Image 0 stays empty while image 1 has data, so both forms are written. The buffers match the
  // size: 2 x 3 x 4 is 24 bytes and 2 x 3 x 8 is 48.
  path.LightImages[1].Width = 2, path.LightImages[1].Rows = 3;
  path.LightImages[1].Texels4 = new uint8_t[24]();
  path.LightImages[1].Texels8 = new uint8_t[48]();
  path.LightImages[1].Texels4[5] = 9;
  configs[1].Path.LightImageCount = 2;
  configs[1].Path.LightImages = new PathLightImage[2]();
  // A generated shape.
  w->DuplicatorCount = 1;
  w->Duplicators = new Duplicator[1]();
  Duplicator& d = w->Duplicators[0];
  d.Kind = 1, d.Scale = 1.0f, d.Flags[1] = 1, d.Flags[3] = 1;
  d.Shape = new ShapeProfile();
  // Two points take four floats. The "mapping point" case sets LastPoint to 2, which is one past
  // the last of them.
  d.Shape->PointCount = 2;
  d.Shape->Points = new float[4]{0.3f, 0.0f, 0.3f, 0.7f};
  d.Shape->MappingCount = 1;
  d.Shape->Mappings = new ShapeMapping[1]{ShapeMapping{0, 1, 2, {1, 2, 3}}};
  // One object of each other type after the patch's strips and surface.
  auto add = [w](WorldObject* o, int32_t x, int32_t y) {
    o->X = x, o->Y = y;
    w->Objects[w->ObjectCount++] = o;
    if (o->IsLit()) static_cast<LitObject*>(o)->AllocateLighting(w->LightSchemeCount);
    return o;
  };
  // This becomes object 3. Its duplicator index must stay 0, since the world has a single
  // duplicator; the "placed duplicator" case uses 1 to be refused.
  PlacedObject* placed = static_cast<PlacedObject*>(add(new PlacedObject(), 65536, 2 * 65536));
  placed->DuplicatorIndex = 0, placed->HeadingRadians = 0.5f, placed->PlacedFlags = 0x48, placed->MarkerIndex = 1;
  placed->RadiusByte = 200;
  ModelObject* model = static_cast<ModelObject*>(add(new ModelObject(), 3, 4));
  model->Height = 2.0f, model->DuplicatorIndex = 0;
  static_cast<PersonObject*>(add(new PersonObject(), 5, 6))->Heading = 1.0f;
  PitLaneZone* zone = static_cast<PitLaneZone*>(add(new PitLaneZone(), 0, 0));
  zone->ZoneFlags = 1, zone->Reference = FixedVec{1, 2, 3};
  // Bit 1 stands for configuration 1, as the mask is indexed by the number counted from one. The
  // configuration test counts pit zones by it.
  zone->ConfigMask = 0x0002;
  CameraObject* camera = static_cast<CameraObject*>(add(new CameraObject(), 7, 8));
  camera->Flags = 4, camera->FarDistance = 90.0f;
  TreeObject* tree = static_cast<TreeObject*>(add(new TreeObject(), 9, 10));
  tree->LeafCount = 16, tree->TrunkColour[2] = 40;
  CrowdObject* crowd = static_cast<CrowdObject*>(add(new CrowdObject(), 11, 12));
  crowd->Length = 20.0f;
  ClothBanner* banner = static_cast<ClothBanner*>(add(new ClothBanner(), 13, 14));
  banner->Width = 3.0f, banner->Height = 1.0f, banner->MaterialIndex = 1;
  StartGrid* grid = static_cast<StartGrid*>(add(new StartGrid(), 0, 10 * 65536));
  grid->Flags = 2, grid->CurveEndX = 65536 * 30, grid->CurveEndY = -65536 * 40, grid->DirectionMask = 1;
  // A strip spanning the patch's two strips, with triangles.
  StripObject* span = static_cast<StripObject*>(add(new StripObject(), 0, 0));
  span->Flags = StripObject::Spanning | StripObject::Textured;
  span->Linked[0] = 0, span->Linked[1] = 1, span->GroupBytes[0] = 3, span->GroupBytes[1] = 4;
  span->PointCount = 3, span->TriangleCount = 1;
  span->Points = new StripPoint[3]();
  span->Triangles = new StripTriangle[1]{StripTriangle{{0, 1, 2}, 0}};
  // Lighting data for the surface in scheme 1.
  LitObject* surface = static_cast<LitObject*>(w->Objects[2]);
  // The surface came from the patch builder and not through add(), so its lighting is sized for
  // the two schemes here before record 1 is filled.
  surface->AllocateLighting(2);
  LightingRecord& r = surface->Lighting[1];
  r.Flags = 1, r.Brightness = 0.75f;
  r.Levels = new LevelLighting[4]();
  // Each count must agree with the length of its data array: two values for Count[2], one for
  // Count[0]. The levels between and after stay empty and are written that way.
  r.Levels[2].Count[2] = 2, r.Levels[2].Extra = 5, r.Levels[2].Data[2] = new int32_t[2]{11, 12};
  r.Levels[0].Count[0] = 1, r.Levels[0].Data[0] = new int32_t[1]{99};
  w->CameraPointCount = 3;
  w->CameraPoints[1] = CameraZonePoint{65536 * 10, 0};
  w->CameraPoints[2] = CameraZonePoint{0, 65536 * 10};
  w->CameraTriangleCount = 1;
  // The first three fields are corner numbers below CameraPointCount, followed by the camera's
  // object number and the floor height. Corner 3 would be refused, as there are three points.
  w->CameraTriangles[0] = CameraZoneTriangle{0, 1, 2, 4, -1.0f};
  w->CrowdDensity = 0.25f;
}

// Writes the world and returns the bytes that reached the disk. The check argument goes straight
// to the writer; the damaged worlds are written with 0. A failed write is an EXPECT, since a
// function returning a value cannot use ASSERT.
std::string WriteToString(const World& w, const char* path = WorldPath, int check = 1) {
  std::string error;
  MakeFoldersFor(path);
  EXPECT_TRUE(WriteWorldFile(w, path, &error, check)) << error;
  return ReadWholeFile(NativePath(path));
}

// Starts the load and runs it until the state given (or its end).
std::unique_ptr<World> LoadUntil(int state, int config = 1, int reversed = 0) {
  std::unique_ptr<World> w(new World());
  if (!w->StartLoad("Gravenmoor", "", 0, 0, config, reversed, 0)) return nullptr;
  // The limit on steps keeps a loader that stops advancing from hanging the test run.
  int steps = 0;
  while (w->LoadState != state && !w->LoadFailed && steps++ < 100000)
    if (w->LoadStep()) break;
  return w;
}

TEST(WorldFile, WriteReadWriteGivesTheSameBytes) {
  TempProgramFolder folder;
  std::string first;
  {
    World w;
    MakeTestWorld(&w);
    first = WriteToString(w);
  }
  // The load is halted part way so that the world is written back before the remaining steps run.
  std::unique_ptr<World> read = LoadUntil(World::WL_BUMP_TEXTURES);
  ASSERT_TRUE(read && !read->LoadFailed);
  // Three objects from the patch and the ten added after them.
  EXPECT_EQ(read->ObjectCount, 13);
  EXPECT_EQ(read->Configs[0].Path.NodeCount, 10);
  // A second name keeps the first file as it was while the loaded world is written.
  const std::string second = WriteToString(*read, "data\\wld\\again.wld");
  // The sizes are compared on their own so that a failure prints two numbers. The contents go
  // through EXPECT_TRUE, which does not dump both binary strings.
  EXPECT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
  // Every type came back as its class.
  const int types[] = {8, 8, 9, 4, 5, 6, 7, 10, 11, 13, 14, 15, 8};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(read->Objects[i]->GetType(), types[i]) << i;
  EXPECT_EQ(read->Objects[3]->RadiusByte, 200);
  EXPECT_EQ(read->Objects[6]->ConfigMask, 0x0002);
  // The loader goes on to its end and prepares everything.
  while (!read->LoadStep()) {
  }
  EXPECT_EQ(read->LoadState, World::WL_DONE);
  EXPECT_STREQ(read->ProgressText, "FINISHED");
}

TEST(WorldFile, TheGeneratedVenuesWriteBackByteForByte) {
  for (const char* name : {"Gravenmoor", "Varkfield", "Morrow Ring", "Jessacombe"}) {
    std::unique_ptr<World> w = LoadGameVenue(name, 1, 0, 0);
    ASSERT_TRUE(w);
    // The start lamps write their colours into the gantry model: all off,
    // it is as the file has it.
    w->ResetStartLights();
    // The rewritten file goes into this folder, while the original is read straight from the
    // game's own directory.
    TempProgramFolder folder;
    const std::string again = WriteToString(*w, "data\\wld\\again.wld");
    const std::string original = ReadWholeFile(std::string(KIVORA_GAME_DIR) + "/data/wld/" + name + ".wld");
    EXPECT_TRUE(again == original) << name;
    // The differing bytes are saved one level above the temporary folder, under the venue's name,
    // for comparison with the original.
    if (again != original) folder.Write(std::string("../h23_") + name, again);
  }
}

TEST(WorldFile, PathsAndLightingInALightFileReadAsInTheWorldFile) {
  TempProgramFolder folder;
  std::string plain;
  {
    World w;
    MakeTestWorld(&w);
    plain = WriteToString(w);
    std::string error;
    // Overwrites the same world file, this time with a light file named, so paths and lighting go
    // there and the world file shrinks.
    ASSERT_TRUE(WriteWorldFile(w, WorldPath, &error, 1, "data\\wld\\GV.lgh")) << error;
  }
  const std::string world = folder.Read("data/wld/Gravenmoor.wld"), light = folder.Read("data/wld/GV.lgh");
  EXPECT_LT(world.size(), plain.size());
  EXPECT_EQ(light.compare(0, 6, "ZNLGHT"), 0);
  std::unique_ptr<World> read = LoadUntil(World::WL_BUMP_TEXTURES);
  ASSERT_TRUE(read && !read->LoadFailed);
  EXPECT_EQ(read->Configs[0].Path.NodeCount, 10);
  EXPECT_EQ(static_cast<LitObject*>(read->Objects[2])->Lighting[1].Brightness, 0.75f);
  // Written back without the light file, it is the world file that holds all.
  EXPECT_TRUE(WriteToString(*read, "data\\wld\\again.wld") == plain);
  read.reset();
  // A light file cut short, or none, refuses the load.
  for (size_t size : {light.size() - 1, light.size() / 2, (size_t)0}) {
    SCOPED_TRACE(size);
    if (size)
      folder.Write("data/wld/GV.lgh", light.substr(0, size));
    else
      std::remove(NativePath("data\\wld\\GV.lgh").c_str());
    std::unique_ptr<World> w(new World());
    // StartLoad still succeeds, because the light file is wanted later in the load. The failure
    // therefore shows in FinishLoad, which leaves the world empty.
    ASSERT_TRUE(w->StartLoad("Gravenmoor", "", 0, 0, 1, 0, 0));
    EXPECT_FALSE(FinishLoad(w.get()));
    EXPECT_EQ(w->ObjectCount, 0);
  }
}

TEST(WorldFile, EveryTruncationFailsCleanlyWithThePath) {
  TempProgramFolder folder;
  std::string image;
  {
    World w;
    MakeTestWorld(&w);
    image = WriteToString(w);
  }
  // Starts at 8 because the file's first eight bytes are the head that StartLoad checks; with
  // those present the start succeeds and the cut is met during the steps. It ends one byte short
  // of the full file.
  for (size_t size = 8; size < image.size(); ++size) {
    folder.Write("data/wld/Gravenmoor.wld", image.substr(0, size));
    std::unique_ptr<World> w(new World());
    ASSERT_TRUE(w->StartLoad("Gravenmoor", "", 0, 0, 1, 0, 0)) << size;
    EXPECT_FALSE(FinishLoad(w.get())) << size;
    EXPECT_STREQ(LastMessageText(), "Could not open file : data\\wld\\Gravenmoor.wld") << size;
    EXPECT_EQ(w->ObjectCount, 0);
    EXPECT_EQ(w->ConfigCount, 0);
    EXPECT_EQ(w->LoadState, 0);
    // Later calls keep reporting done over the empty world.
    EXPECT_EQ(w->LoadStep(), 1);
  }
}

TEST(WorldFile, BadCountsAndIndexesAreRefused) {
  struct Case {
    const char* name;
    // Changes one thing in a valid world from MakeTestWorld, so a refusal can be put down to that
    // value.
    std::function<void(World&)> damage;
  } cases[] = {
      {"no light scheme", [](World& w) { w.LightSchemeCount = 0; }},
      {"surface kind", [](World& w) { w.Materials.Items[1].SurfaceWord = 17; }},
      {"palette index", [](World& w) { w.Materials.Items[0].Cells[1] = 3; }},
      {"detail class", [](World& w) { w.Materials.Items[0].LodClass = 17; }},
      {"orientation", [](World& w) { w.Materials.Items[0].Orientation = 8; }},
      {"texture path", [](World& w) { strcpy(w.Materials.Items[0].TextureName, "..\\cfg"); }},
      {"texture folder", [](World& w) { strcpy(w.Materials.Items[0].TextureName, "a/b"); }},
      {"mapping material", [](World& w) { w.Duplicators[0].Shape->Mappings[0].MaterialIndex = 50; }},
      {"mapping point", [](World& w) { w.Duplicators[0].Shape->Mappings[0].LastPoint = 2; }},
      {"movable kind", [](World& w) { w.Duplicators[0].Flags[1] = 3; }},
      {"placed duplicator", [](World& w) { static_cast<PlacedObject*>(w.Objects[3])->DuplicatorIndex = 1; }},
      {"model duplicator", [](World& w) { static_cast<ModelObject*>(w.Objects[4])->DuplicatorIndex = 7; }},
      {"banner material", [](World& w) { static_cast<ClothBanner*>(w.Objects[10])->MaterialIndex = 99; }},
      {"strip material", [](World& w) { static_cast<StripObject*>(w.Objects[0])->MaterialIndex = (uint16_t)w.Materials.Count; }},
      {"strip triangle", [](World& w) { static_cast<StripObject*>(w.Objects[12])->Triangles[0].Point[2] = 3; }},
      {"spanned strip", [](World& w) { static_cast<StripObject*>(w.Objects[12])->Linked[1] = 2; }},
      {"surface strip", [](World& w) { static_cast<SurfaceObject*>(w.Objects[2])->EndIndex = 3; }},
      {"surface strip beyond", [](World& w) { static_cast<SurfaceObject*>(w.Objects[2])->StartIndex = 400; }},
      {"curve point", [](World& w) { static_cast<SurfaceObject*>(w.Objects[2])->Curves[1].EndPoint = 2; }},
      {"link curve", [](World& w) { static_cast<SurfaceObject*>(w.Objects[2])->Links[0].CurveB = 2; }},
      {"link material", [](World& w) { static_cast<SurfaceObject*>(w.Objects[2])->Links[0].MaterialIndex = (int16_t)w.Materials.Count; }},
      {"zone corner", [](World& w) { w.CameraTriangles[0].C = 3; }},
      {"zone points", [](World& w) { w.CameraPointCount = 257; }},
      {"zone triangles", [](World& w) { w.CameraTriangleCount = 257; }},
      {"delta entry", [](World& w) { w.Configs[0].Path.Nodes[3].DeltaLists[0].Append(13); }},
      {"start list entry", [](World& w) { w.Configs[0].Path.StartLists[1].Append(-3); }},
      {"curves", [](World& w) {
         SurfaceObject* s = static_cast<SurfaceObject*>(w.Objects[2]);
         // The array really holds 65 curves, so the writer reads inside it. The two original
         // curves are copied to the front, which keeps the surface's links meaningful and leaves
         // the count as the thing to refuse.
         SurfaceCurve* curves = new SurfaceCurve[65]();
         memcpy(curves, s->Curves, sizeof(SurfaceCurve) * 2);
         delete[] s->Curves;
         s->Curves = curves;
         s->CurveCount = 65;
       }},
      {"configurations", [](World& w) { w.ConfigCount = 16; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so no case can load the file of the one before.
    TempProgramFolder folder;
    {
      World w;
      MakeTestWorld(&w);
      // The counts written beyond the arrays come from an empty tail.
      TrackConfig* configs = w.Configs;
      if (std::string(c.name) == "configurations") {
        // Sixteen empty configurations stand in for the two real ones, giving the writer as many
        // records as the count says.
        w.Configs = new TrackConfig[16]();
        for (int i = 0; i < 16; ++i) w.Configs[i].Path.LightImageCount = 0;
      }
      c.damage(w);
      WriteToString(w, WorldPath, 0);
      // The original array is put back with its count of 2 before w is destroyed, and the
      // temporary one is freed here.
      if (w.Configs != configs) {
        delete[] w.Configs;
        w.Configs = configs;
        w.ConfigCount = 2;
      }
      if (w.CameraPointCount > 256) w.CameraPointCount = 3;
      if (w.CameraTriangleCount > 256) w.CameraTriangleCount = 1;
    }
    std::unique_ptr<World> w(new World());
    ASSERT_TRUE(w->StartLoad("Gravenmoor", "", 0, 0, 1, 0, 0));
    EXPECT_FALSE(FinishLoad(w.get()));
    EXPECT_EQ(w->ObjectCount, 0);
  }
}

uint32_t fakeNow;
// Time moves on by 20 at each reading, so the number of objects in a slice depends on the number
// of readings and not on the machine's speed.
uint32_t FakeClock() { return fakeNow += 20; }

// Counts the objects gained in each step. With 20 a reading, a budget of 10 is used up after the
// first object, and a budget of 50 after the third, at 60.
TEST(WorldLoader, ObjectsAreReadInBudgetSlicesOfAtLeastOne) {
  TempProgramFolder folder;
  {
    World w;
    MakeTestWorld(&w);
    WriteToString(w);
  }
  // The budget and the clock are globals shared with other tests, so both are put back at the end.
  const int budget = LoadBudget;
  LoaderClock = FakeClock;
  for (int slice : {10, 50}) {
    LoadBudget = slice;
    std::unique_ptr<World> w = LoadUntil(World::WL_READING_OBJECTS);
    ASSERT_TRUE(w);
    int previous = 0;
    while (w->LoadState == World::WL_READING_OBJECTS) {
      w->LoadStep();
      const int read = w->ObjectCount - previous;
      // A slice that finishes the list moves the state on and may be short: thirteen objects in
      // threes leave one for the last slice. Such a slice is not counted.
      if (w->LoadState == World::WL_READING_OBJECTS) {
        EXPECT_EQ(read, slice == 10 ? 1 : 3);
      }
      previous = w->ObjectCount;
    }
    EXPECT_EQ(w->LoadState, World::WL_LIGHTING_INFO);
    EXPECT_EQ(w->ObjectCount, 13);
  }
  LoaderClock = TimeGetTime;
  LoadBudget = budget;
}

TEST(WorldLoader, RefusalsSayWhy) {
  TempProgramFolder folder;
  std::string image;
  {
    World w;
    MakeTestWorld(&w);
    image = WriteToString(w);
  }
  World w;
  EXPECT_FALSE(w.StartLoad("Nowhere", "", 0, 0, 1, 0, 0));
  EXPECT_STREQ(LastMessageText(), "Unknown track");
  // This name gets past the table lookup that stopped "Nowhere", but the temporary folder holds no
  // file for it.
  EXPECT_FALSE(w.StartLoad("Dunquay", "", 0, 0, 1, 0, 0));
  EXPECT_STREQ(LastMessageText(), "Track not found");
  std::string old = image;
  // Byte 7 is the version, 250 in a current file. An older 248 is called obsolete, while a newer
  // 251 is reported as not found.
  old[7] = (char)248;
  folder.Write("data/wld/Gravenmoor.wld", old);
  EXPECT_FALSE(w.StartLoad("Gravenmoor", "", 0, 0, 1, 0, 0));
  EXPECT_STREQ(LastMessageText(), "Obsolete track");
  old[7] = (char)251;
  folder.Write("data/wld/Gravenmoor.wld", old);
  EXPECT_FALSE(w.StartLoad("Gravenmoor", "", 0, 0, 1, 0, 0));
  EXPECT_STREQ(LastMessageText(), "Track not found");
  // The light-file flag without its file.
  std::string flagged = image;
  flagged[8 + 48 + 2] = 1;
  folder.Write("data/wld/Gravenmoor.wld", flagged);
  // The lower-case name still finds the venue and its code, from which the light file's name
  // GV.lgh is made. The missing file is noticed during the steps, not at the start.
  ASSERT_TRUE(w.StartLoad("gravenmoor", "", 0, 0, 1, 0, 0));
  EXPECT_STREQ(w.VenueCode, "GV");
  EXPECT_FALSE(FinishLoad(&w));
  EXPECT_STREQ(LastMessageText(), "WLD : MISSING FILE");
  EXPECT_EQ(w.ConfigCount, 0);
}

TEST(WorldLoader, TheRequestedConfigurationIsClampedAndReversedOnlyWhenItCanBe) {
  TempProgramFolder folder;
  {
    World w;
    MakeTestWorld(&w);
    WriteToString(w);
  }
  struct Case {
    int config, reversed, selected, isReversed;
  } cases[] = {{7, 0, 2, 0}, {0, 0, 1, 0}, {-3, 1, 1, 1}, {2, 1, 2, 0}, {1, 1, 1, 1}};
  // Requests of 7 and of 0 or -3 clamp to 2 and 1. Asking for configuration 2 reversed gives it
  // forwards, as its path is not Reversible.
  for (const Case& c : cases) {
    std::unique_ptr<World> w = LoadUntil(World::WL_DONE, c.config, c.reversed);
    ASSERT_TRUE(w && !w->LoadFailed);
    EXPECT_EQ(w->ConfigIndex, c.selected) << c.config;
    EXPECT_EQ(w->Reversed, c.isReversed) << c.config;
    // The zone's mask 0x0002 puts it in configuration 1 alone.
    EXPECT_EQ(w->PitZoneCount, c.selected == 1 ? 1 : 0);
    // SetConfig clamps in the same way on a world already loaded: 0 becomes configuration 1.
    w->SetConfig(0, 0);
    EXPECT_EQ(w->ConfigIndex, 1);
    EXPECT_EQ(w->Reversed, 0);
  }
}

}  // namespace
