// Generated venues: readable sources of straights and arcs with bank and
// grade (content/venues/*.txt) become a track world record and its maps.
#pragma once
#include <string>
#include <vector>

class World;
struct EObject;

// The start-light gantry model (venue_gantry.cpp), owned by the caller.
EObject* MakeGantryModel();

// VmWall paints the walls' strips; no ground has it.
enum VenueMaterial { VmRoad, VmPit, VmKerb, VmGrass, VmGravel, VmRunOff, VmDirt, VmApron, VmWall, VmCount };

struct VenueSegment {
  bool Arc;
  double Length;  // straights: metres; arcs: degrees, positive to the left
  double Radius;
  double Grade, Bank;
};

// A row of movable objects beside the road: Count of them from Along
// metres round the lap, Step apart, Lateral metres right of the centre.
struct VenueRow {
  int Duplicator;  // 0 cones, 1 tyre stacks
  double Along, Lateral;
  int Count;
  double Step;
};

struct VenueConfigSource {
  std::string Name;
  double StartX{}, StartY{}, StartHeading{}, Height{1.0};
  std::vector<VenueSegment> Segments;
  double GridAt{-1}, PitFrom{-1}, PitTo{-1}, EchoFrom{-1}, EchoTo{-1}, DirtFrom{-1}, DirtTo{-1};
  std::vector<std::pair<int, double>> Checkpoints;
  bool HasPatch{}, Shared{};
  double PatchX{}, PatchY{}, PatchHalfX{}, PatchHalfY{};
  int Markers{};
  std::vector<VenueRow> Rows;
};

struct VenueSource {
  std::string Name;
  double Turn{};
  std::vector<VenueConfigSource> Configs;
};

// One node of a generated path with its cross-section: eight lateral
// boundaries (metres, left negative) and the seven bands' materials.
struct VenueNode {
  double X, Y, Z, Dx, Dy, Along, Bank, Grade;
  double Offsets[8];
  int Bands[7];
  float Left, Right, LeftOuter, RightOuter;
  int Checkpoint;
  bool Echo;
};

struct BuiltVenue {
  std::vector<std::vector<VenueNode>> Nodes;  // per configuration, empty when path-less
  double CentreX{}, CentreY{};                // subtracted before turning
};

// Surface kind of each venue material.
extern const int VenueMaterialKinds[VmCount];

int ParseVenueSource(const std::string& text, VenueSource* venue, std::string* error);
// Fills a fresh world record; the nodes are in the world's final frame.
int BuildVenueWorld(const VenueSource& venue, World* world, BuiltVenue* built, std::string* error);
// A flat rectangle of road at height 0 from x0 to x1 and y0 to y1 metres,
// with one configuration and no path: the physics test ground.
int BuildRoadPatchWorld(double x0, double x1, double y0, double y1, World* world);
// Writes "data\wld\<name>.wld" and the ".pth" maps of the path configurations.
int WriteVenueFiles(const VenueSource& venue, const World& world, std::string* error);
