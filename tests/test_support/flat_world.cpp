/*
 * Builds a flat road world, writes it to a temporary folder and loads it back through the track's
 * own loader. The file is reused by later worlds with the same east edge, and the folder is
 * removed at exit. Movable objects live in the fixture's fixed array; the track only holds
 * pointers to them, which the destructor takes away before the track itself is destroyed.
 */
#include "test_support/flat_world.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content_builder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "venue_builder.h"
#include "world_writer.h"

#include "physics/rigid_body.h"

// The patch's world file, written once a process for each east edge.
static std::string PatchFolder() {
  // Static, so the process makes one folder and the exit handler can still name it.
  static std::string folder;
  if (folder.empty()) {
    char pattern[] = "/tmp/kivora_patch_XXXXXX";
    if (!mkdtemp(pattern)) abort();
    folder = pattern;
    atexit([] {
      const std::string command = "rm -rf '" + folder + "'";
      if (system(command.c_str())) {
      }
    });
  }
  return folder;
}

FlatWorld::FlatWorld(float eastEdge) {
  // The program folder and CurrentWorld are saved here and put back after the load, so that a
  // test's own settings survive making a patch.
  const std::string old = ProgramFolder();
  World* current = CurrentWorld;
  SetProgramFolder(PatchFolder());
  char path[64];
  // The edge in centimetres names the file: 512 m gives patch51200.wld. Edges that round to the
  // same centimetre share one file.
  snprintf(path, sizeof path, "data\\wld\\patch%d.wld", (int)std::lround(eastEdge * 100.0f));
  if (!FileExists(path)) {
    World* record = new World();
    BuildRoadPatchWorld(-512.0, eastEdge, -512.0, 512.0, record);
    std::string error;
    MakeFoldersFor(path);
    if (!WriteWorldFile(*record, path, &error)) fprintf(stderr, "road patch: %s\n", error.c_str());
    delete record;
  }
  int reserved = 0, version = 0;
  if (Track.WorldFile.Open(nullptr, path, "ZNWORL", &reserved, &version, 250, 0)) {
    Track.Version = version;
    Track.ConfigIndex = 1;
    Track.BeginLoad();
    // The limit of 100 steps ends the loop even if the load never reports that it is done.
    for (int steps = 0; !Track.LoadStep() && steps < 100; ++steps) {
    }
  }
  SetProgramFolder(old);
  CurrentWorld = current;
  // Ground stays null when no object of type 9 was loaded, which is how a failed load shows.
  for (int i = 0; i < Track.ObjectCount; ++i)
    if (Track.Objects[i]->GetType() == 9) Ground = static_cast<SurfaceObject*>(Track.Objects[i]);
  if (!Ground) fprintf(stderr, "road patch: the world did not load\n");
  if (Track.Materials.Count > VmRoad) Road = &Track.Materials.Items[VmRoad].Surface;
  Track.Movables = MovableList;
}

FlatWorld::~FlatWorld() {
  // Goes over the whole array, including objects never handed out.
  for (PlacedObject& object : Objects) PlacedObject::FreePhysics(&object);
  Track.MovableCount = 0;
  Track.Movables = nullptr;
}

PlacedObject* FlatWorld::AddMovable(const BodyProfile& profile, float x, float y, float z, float density) {
  if (Track.MovableCount >= MaxMovables) return nullptr;
  // The count rises only once a body exists, so an object whose profile gives none leaves its slot
  // for the next call.
  PlacedObject& object = Objects[Track.MovableCount];
  snprintf(object.Name, sizeof object.Name, "object %d", Track.MovableCount);
  object.X = FloatToFixed(x);
  object.Y = FloatToFixed(y);
  object.PlacedZ = FloatToFixed(z);
  object.Profile = profile;
  object.Density = density;
  object.Stiffness = 40000.0f;
  object.Friction = 0.7f;
  object.Damping = 300.0f;
  PlacedObject::BuildPhysics(&object);
  if (!object.Body) return nullptr;
  MovableList[Track.MovableCount++] = &object;
  Track.GridInsert(&object);
  return &object;
}

// The points run from the axis at the top, out to the rim, down the side and back to the axis at
// the base. Each edge joins two neighbouring points by index.
BodyProfile CylinderProfile(float r, float h) {
  BodyProfile p{};
  p.PointCount = 4;
  p.Points[0] = ProfilePoint{0.0f, h};
  p.Points[1] = ProfilePoint{r, h};
  p.Points[2] = ProfilePoint{r, 0.0f};
  p.Points[3] = ProfilePoint{0.0f, 0.0f};
  // Top, side, base: in this order the faces point out of the body.
  p.EdgeCount = 3;
  p.Edges[0] = ProfileEdge{0, 1, 1, 0, 0};
  p.Edges[1] = ProfileEdge{1, 2, 1, 0, 0};
  p.Edges[2] = ProfileEdge{2, 3, 1, 0, 0};
  return p;
}
