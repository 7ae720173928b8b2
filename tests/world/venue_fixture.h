// Loading worlds headless in tests: the generated venues of the game folder,
// or a world record written to a temporary folder first.
#pragma once
#include <memory>
#include <string>

#include "platform/paths.h"
#include "world/world.h"

// Runs the loader to its end; the world stays current.
inline int FinishLoad(World* world) {
  int steps = 0;
  while (!world->LoadStep())
    if (++steps > 1000000) return 0;
  return !world->LoadFailed && world->LoadState == World::WL_DONE;
}

// A generated venue of the game folder, loaded, or null.
inline std::unique_ptr<World> LoadGameVenue(const char* name, int config, int reversed, int scheme) {
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  std::unique_ptr<World> world(new World());
  const int started = world->StartLoad(name, "", 0, 0, config, reversed, scheme);
  const int loaded = started && FinishLoad(world.get());
  SetProgramFolder(old);
  if (!loaded) world.reset();
  return world;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::string data;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    fclose(f);
  }
  return data;
}
