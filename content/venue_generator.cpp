// The generated venues: each source in content/venues/ becomes its world
// file and maps, and must then load in every configuration and direction.
#include <cstdio>
#include <memory>

#include "content_builder.h"
#include "object_file_writer.h"
#include "venue_builder.h"
#include "world_writer.h"
#include "world/track_table.h"
#include "world/world.h"

// Loads the venue headless through the program's loader and tries every
// configuration and direction; "" when all load.
std::string CheckVenueLoads(const char* name) {
  // StartLoad, LoadStep and SetConfig are called on this separate World, so the one BuildVenues
  // filled from the source never vouches for itself: only what reached the files counts.
  std::unique_ptr<World> world(new World());
  World* saved = CurrentWorld;
  std::string problem;
  if (!world->StartLoad(name, "", 0, 0, 1, 0, 0)) {
    problem = "does not open";
  } else {
    int steps = 0;
    // LoadStep is repeated until it returns nonzero. The cap turns a load that never finishes into
    // "does not load", because LoadState is then still short of WL_DONE.
    while (!world->LoadStep() && ++steps < 100000) {
    }
    if (world->LoadFailed || world->LoadState != World::WL_DONE) problem = "does not load";
  }
  const int row = GetTrackIndex(name);
  for (int config = 1; problem.empty() && config <= world->ConfigCount; ++config)
    for (int reversed = 0; reversed < 2 && problem.empty(); ++reversed) {
      // Forward is tried for every configuration, but reversed only where the table has a nonzero
      // path flag.
      if (reversed && !TrackTable[row].PathFlags[config - 1]) continue;
      world->SetConfig(config, reversed);
      if (world->ConfigIndex != config || world->Reversed != reversed) problem = "a configuration does not select";
      else if (TrackTable[row].PathFlags[config - 1] && !world->DrivingPath) problem = "a configuration lost its path";
    }
  world.reset();
  // The caller gets back the CurrentWorld it had on entry, whatever loading and destroying this
  // World did to it.
  CurrentWorld = saved;
  return problem;
}

int BuildVenues(const ContentContext& context) {
  // Set before any venue is written, since CheckWorldRecord refuses kind 0 duplicators while this
  // pointer is null.
  WorldModelWriter = WriteModelRecord;
  for (const char* file : {"gravenmoor.txt", "varkfield.txt", "morrow_ring.txt", "jessacombe.txt"}) {
    std::string text, error;
    if (!ReadSourceFile(context.SourceFolder + "/venues/" + file, &text)) {
      fprintf(stderr, "kivora_content: cannot read venues/%s\n", file);
      return 0;
    }
    VenueSource venue;
    std::unique_ptr<World> world(new World());
    BuiltVenue built;
    // The chain stops at the first step that fails, so the message printed below belongs to that
    // step.
    if (!ParseVenueSource(text, &venue, &error) || !BuildVenueWorld(venue, world.get(), &built, &error) ||
        !WriteVenueFiles(venue, *world, &error)) {
      fprintf(stderr, "kivora_content: venues/%s: %s\n", file, error.c_str());
      return 0;
    }
    world.reset();
    const std::string problem = CheckVenueLoads(venue.Name.c_str());
    if (!problem.empty()) {
      fprintf(stderr, "kivora_content: %s %s\n", venue.Name.c_str(), problem.c_str());
      return 0;
    }
  }
  return 1;
}
