// Layout files and the layout packets from any bytes, against a small world
// of three duplicators (one without the layout flag): whatever the bytes,
// the layout never passes its limits and sending a file ends.
#include <sys/stat.h>

#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/globals.h"
#include "fuzz_support.h"
#include "net/game_blocks.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/world.h"

namespace {

World* MakeWorld() {
  World* w = new World();
  w->DuplicatorCount = 3;
  w->Duplicators = new Duplicator[3]();
  for (int i = 0; i < 3; ++i) {
    Duplicator& d = w->Duplicators[i];
    d.Kind = 1;
    d.Scale = 1.0f;
    d.Flags[1] = (uint8_t)(i == 0);
    d.Flags[2] = (uint8_t)(i != 2);
    ShapeProfile* s = new ShapeProfile();
    snprintf(s->ProfileName, sizeof s->ProfileName, "%s", i == 0 ? "cone" : i == 1 ? "tyre" : "pit");
    s->PointCount = 3;
    s->Points = new float[6]{0.0f, 0.5f, 0.2f, 0.0f, 0.0f, 0.0f};
    d.Shape = s;
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const names[] = {"data/layout/GV1_f.lyt", "data/lesson/f.lyt"};
  static bool made = false;
  if (!made) {
    MakeFuzzProgramFolder("kivora_fuzz_lyt", names, 2);
    mkdir(NativePath("data").c_str(), 0700);
    mkdir(NativePath("data\\layout").c_str(), 0700);
    mkdir(NativePath("data\\lesson").c_str(), 0700);
    DedicatedMode = 3;  // no ground search: every record's own height stands
    made = true;
  }
  if (size > 8192 || size < 1) return 0;
  World* w = MakeWorld();
  CurrentWorld = w;
  InitGameSession(1, 0);
  // The first byte picks the file's version; the rest is the body.
  std::string image = std::string("KVOLYT\0", 7) + std::string((const char*)data, size);
  WriteFuzzInput("data/layout/GV1_f.lyt", (const uint8_t*)image.data(), image.size());
  WriteFuzzInput("data/lesson/f.lyt", (const uint8_t*)image.data(), image.size());
  LoadLessonLayout("f");
  FUZZ_CHECK(w->AddedObjectCount <= MaxLayoutObjects && LayoutCircleCount <= MaxLayoutCircles);
  if (LoadLayout("GV1_f", 0)) {
    for (int guard = 0; PendingLayoutObjects > 0; ++guard) {
      FUZZ_CHECK(guard < 3000);
      SendLayoutPacket();
      for (int i = 0; i < 60; ++i) ProcessIncoming();
    }
  }
  // The same bytes as packets 45 and 46 in the host's block.
  for (size_t at = 0; at + 12 <= size; at += 12) {
    uint8_t edit[12];
    memcpy(edit, data + at, 12);
    edit[0] = 45;
    ApplyLayoutEdit(edit);
  }
  uint8_t objects[132] = {};
  memcpy(objects, data, size < 132 ? size : 132);
  objects[0] = 46;
  AddReceivedLayoutObjects(objects, 1);
  FUZZ_CHECK(w->AddedObjectCount <= MaxLayoutObjects && LayoutCircleCount <= MaxLayoutCircles);
  FUZZ_CHECK(w->ObjectCount == w->AddedObjectCount);
  CheckLayoutRoute(0);
  FUZZ_CHECK(LayoutRoute.PointCount >= 0 && LayoutRoute.PointCount <= 4);
  delete w;
  FUZZ_CHECK(CurrentWorld == nullptr);
  return 0;
}
