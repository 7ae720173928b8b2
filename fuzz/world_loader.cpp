// Track world files from any bytes: the loader runs every state over them
// and either loads the world or refuses it, never reading outside the file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "physics/rigid_body.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const names[] = {"data/wld/Gravenmoor.wld", "data/wld/GV.lgh"};
  static bool made = false;
  if (!made) {
    MakeFuzzProgramFolder("kivora_fuzz_world", names, 2);
    mkdir(NativePath("data").c_str(), 0700);
    mkdir(NativePath("data\\wld").c_str(), 0700);
    made = true;
  }
  if (size > 1 << 20) return 0;
  // The world file's header, then the input as its body.
  std::string image = std::string("ZNWORL\0\xFA", 8) + std::string((const char*)data, size);
  WriteFuzzInput("data/wld/Gravenmoor.wld", (const uint8_t*)image.data(), image.size());
  World* world = new World();
  if (world->StartLoad("Gravenmoor", "", 0, 0, 1 + size % 3, size & 1, 0)) {
    int steps = 0;
    while (!world->LoadStep()) FUZZ_CHECK(++steps < 100000);
    if (!world->LoadFailed && world->ConfigCount > 0) {
      world->SetConfig(world->ConfigCount, 1);
      HitBlock hit{};
      TraceTrackRay(FixedVec{0, 0, 0}, FixedVec{0, 0, -50 * 65536}, hit);
      FixedVec p;
      float heading;
      for (int i = 0; i < world->GetStartCount(); ++i) world->GetStartPosition(&p, &heading, i);
    }
  }
  delete world;
  return 0;
}
