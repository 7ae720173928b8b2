// A game session on the first generated venue (Gravenmoor's GP track, the
// game folder as program folder): slot 0 a local human or a computer driver
// on SessionScreen's script, in a car of the table by its code, on the
// venue's first grid place, the engine running.
#pragma once
#include <memory>
#include <string>

#include "test_support/session_screen.h"

class World;

class VenueSession {
 public:
  // human: slot 0 is the local player (driven by ReadLocalControls), else a
  // computer driver following Rig->Script.
  VenueSession(const char* carCode, int human);
  ~VenueSession();
  VenueSession(const VenueSession&) = delete;
  VenueSession& operator=(const VenueSession&) = delete;

  int Ready() const { return Rig && Rig->Session && Rig->CarAt(0); }
  Car* Driven() const { return Rig ? Rig->CarAt(0) : nullptr; }
  // Frames of `ms` each.
  void Frames(int count, int ms = 10);

  std::unique_ptr<World> Venue;
  std::unique_ptr<SessionScreen> Rig;

 private:
  std::string oldFolder_;
};
