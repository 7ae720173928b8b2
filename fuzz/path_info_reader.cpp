// Path-information files from any bytes, read against a path of ten nodes:
// a file that does not fit resets the values, and no value is left non-finite.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const names[] = {"data/knw/GV1.trs"};
  static bool made = false;
  if (!made) {
    MakeFuzzProgramFolder("kivora_fuzz_trs", names, 1);
    mkdir(NativePath("data").c_str(), 0700);
    mkdir(NativePath("data\\knw").c_str(), 0700);
    made = true;
  }
  if (size > 4096) return 0;
  std::string image = std::string("ZNTRST\0\xF6", 8) + std::string((const char*)data, size);
  WriteFuzzInput("data/knw/GV1.trs", (const uint8_t*)image.data(), image.size());
  World* world = new World();
  memcpy(world->VenueCode, "GV", 2);
  world->ConfigCount = 1;
  world->Configs = new TrackConfig[1]();
  TrackPath& path = world->Configs[0].Path;
  path.Flags = TrackPath::Closed | TrackPath::Driving;
  path.NodeCount = 10;
  path.Nodes = new PathNode[10];
  world->ConfigIndex = 1;
  world->SelectConfigData();
  world->LoadPathInfo();
  for (int i = 0; i < 10; ++i)
    for (const PathCrossPoint& c : path.Nodes[i].CrossPoints) FUZZ_CHECK(std::isfinite(c.Lateral) && std::isfinite(c.Darkness));
  delete world;
  return 0;
}
