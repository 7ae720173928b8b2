/*
 * Builds a race venue from text in three calls that belong in this order: ParseVenueSource reads
 * the source, BuildVenueWorld fills a World, and WriteVenueFiles saves it with a path file for
 * each configuration the track table gives a path. In between, the loops hang on nodes, points
 * about 4 m apart along the centre line, from which strips, surfaces, path, cameras, grids and
 * pits are derived. Objects gather in the Builder's lists and move to the World late, strips
 * first, because surfaces name their strips by index. CheckLoop tests each loop once its objects
 * are made.
 */
#include "venue_builder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "frame/binary_file.h"
#include "world/pit_lane_zone.h"
#include "world/placed_object.h"
#include "world/scenery_objects.h"
#include "world/start_grid.h"
#include "world/strip_object.h"
#include "world/surface_object.h"
#include "world/track_table.h"
#include "world/world.h"
#include "world_writer.h"
#include "content_builder.h"

// Indexed by material, in the same order as MaterialNames and MaterialColours below; a new
// material needs an entry in all three.
const int VenueMaterialKinds[VmCount] = {0, 1, 9, 3, 8, 12, 2, 0, 0};

namespace {

const char* const MaterialNames[VmCount] = {"road",   "pit_lane", "kerb", "grass", "gravel",
                                            "run_off", "dirt",     "apron", "wall"};
const Colour4 MaterialColours[VmCount] = {{90, 90, 96, 0},   {110, 110, 116, 0}, {220, 60, 50, 0},  {70, 130, 50, 0},
                                          {180, 160, 120, 0}, {150, 150, 140, 0}, {130, 100, 70, 0}, {120, 120, 120, 0},
                                          {205, 200, 190, 0}};
// The cross-section of an ordinary node in metres from the centre line, left negative.
// TemplateBands[k] covers the ground from offset k to k + 1: the road, entry 3, spans -6 to 6, and
// the kerbs are 1 m wide.
const double Template[8] = {-26, -20, -7, -6, 6, 7, 20, 26};
const int TemplateBands[7] = {VmRunOff, VmGrass, VmKerb, VmRoad, VmKerb, VmGrass, VmGravel};
const double Step = 4.0;  // metres between nodes on straights
const int GantryDuplicator = 5;

// 16.16 fixed point, rounded to nearest: 1.5 m becomes 98,304.
int32_t Fix(double metres) { return (int32_t)std::lround(metres * 65536.0); }

// Values past the required ones may be missing and then stay 0, as ParseVenueSource set them:
// "straight 100" has a grade of 0.
bool ParseNumbers(std::istringstream& in, double* values, int count, int required) {
  for (int i = 0; i < count; ++i)
    if (!(in >> values[i])) return i >= required;
  return true;
}

// Nodes along the segments of a closed loop, before any turning.
bool MakeLoop(const VenueConfigSource& c, std::vector<VenueNode>* nodes, std::string* error) {
  // The pen that walks the lap: position, heading in radians counterclockwise from +x, height and
  // distance covered. Each node is laid at the start of its step, so the end of the last segment
  // gets none; it is node 0 again.
  double x = c.StartX, y = c.StartY, heading = c.StartHeading * M_PI / 180.0, z = c.Height, along = 0;
  for (const VenueSegment& s : c.Segments) {
    if (!s.Arc) {
      const int n = (int)std::lround(s.Length / Step);
      if (std::fabs(n * Step - s.Length) > 1e-9 || n < 1) {
        *error = "straights are whole steps of 4 m";
        return false;
      }
      for (int i = 0; i < n; ++i) {
        VenueNode v{};
        v.X = x, v.Y = y, v.Z = z, v.Dx = std::cos(heading), v.Dy = std::sin(heading), v.Along = along, v.Grade = s.Grade;
        nodes->push_back(v);
        x += Step * v.Dx, y += Step * v.Dy, z += Step * s.Grade, along += Step;
      }
      continue;
    }
    const double turn = s.Length * M_PI / 180.0, length = std::fabs(turn) * s.Radius;
    const int n = (int)std::lround(length / Step);
    if (n < 1) {
      *error = "an arc shorter than a node";
      return false;
    }
    // An arc is cut into a whole number of equal steps near 4 m. 90 degrees at a radius of 50 m is
    // 78.54 m, so 20 steps of 3.927 m and 4.5 degrees. The pen moves by the chord, here 3.926 m,
    // along the heading halfway through the step, which keeps the nodes on the circle; along
    // counts the arc itself.
    const double dTurn = turn / n, chord = 2 * s.Radius * std::sin(std::fabs(dTurn) / 2), spacing = length / n;
    for (int i = 0; i < n; ++i) {
      VenueNode v{};
      v.X = x, v.Y = y, v.Z = z, v.Dx = std::cos(heading), v.Dy = std::sin(heading), v.Along = along, v.Grade = s.Grade;
      // Bank rises towards the outside, ramped over five nodes at each end.
      const double ramp = std::fmin(1.0, std::fmin((i + 0.5) / 5.0, (n - i - 0.5) / 5.0));
      // The first nodes of a long arc get 0.1, 0.3, 0.5, 0.7 and 0.9 of the bank, and the last
      // five mirror them, so an arc of 10 nodes or fewer never reaches the full bank. In a left
      // turn the outside is to the right, where offsets are positive, hence the plus sign.
      v.Bank = (turn > 0 ? 1 : -1) * s.Bank * ramp;
      nodes->push_back(v);
      const double mid = heading + dTurn / 2;
      x += chord * std::cos(mid), y += chord * std::sin(mid), z += spacing * s.Grade, along += spacing;
      heading += dTurn;
    }
  }
  // The last surface and the path lead back to node 0, so the ends have to meet. Position and
  // height may miss by 1 mm. The remainder drops whole turns, so a lap of 360 degrees either way
  // counts as closed.
  if (std::hypot(x - c.StartX, y - c.StartY) > 0.001 || std::fabs(z - c.Height) > 0.001 ||
      std::fabs(std::remainder(heading - c.StartHeading * M_PI / 180.0, 2 * M_PI)) > 1e-6) {
    char text[128];
    snprintf(text, sizeof text, "the loop of \"%s\" does not close (%.3f m apart, %.3f m in height)", c.Name.c_str(),
             std::hypot(x - c.StartX, y - c.StartY), z - c.Height);
    *error = text;
    return false;
  }
  return true;
}

// On a tie the earlier node wins. The distance does not wrap: a point just short of the lap's end
// finds the last node, even where node 0 is nearer.
int NearestNode(const std::vector<VenueNode>& nodes, double along) {
  int best = 0;
  for (int i = 0; i < (int)nodes.size(); ++i)
    if (std::fabs(nodes[i].Along - along) < std::fabs(nodes[best].Along - along)) best = i;
  return best;
}

// Gives each node its cross-section in an order that matters: the template first, then the pit
// lane's wider left edge, and last the outer limits and the ground, which are measured from the
// final edges.
void Dress(const VenueConfigSource& c, std::vector<VenueNode>& nodes) {
  const int n = (int)nodes.size();
  for (VenueNode& v : nodes) {
    memcpy(v.Offsets, Template, sizeof Template);
    memcpy(v.Bands, TemplateBands, sizeof TemplateBands);
    v.Left = -6, v.Right = 6;
    if (c.DirtFrom >= 0 && v.Along >= c.DirtFrom && v.Along <= c.DirtTo) v.Bands[3] = VmDirt;
    v.Echo = c.EchoFrom >= 0 && v.Along >= c.EchoFrom && v.Along <= c.EchoTo;
  }
  // The pit lane: the left edge widens to the wall over the boxes, in steps
  // the outer limits can follow.
  if (c.PitFrom >= 0) {
    for (int i = 0; i < n; ++i)
      if (nodes[i].Along >= c.PitFrom - 10 && nodes[i].Along <= c.PitTo + 10) nodes[i].Left = -20;
    // Each pass lets the left edge return by at most 0.7 m a node, under the 0.8 m that CheckLoop
    // allows. From -20 back to -6 takes 20 nodes, about 80 m. Even passes spread the ramp forwards
    // along the lap, odd ones backwards.
    for (int pass = 0; pass < 4; ++pass)  // twice each way: the ramps wrap round the lap
      for (int k = 0; k < n; ++k) {
        const int i = pass & 1 ? n - 1 - k : k, j = pass & 1 ? (i + n - 1) % n : (i + 1) % n;
        if (nodes[j].Left > nodes[i].Left + 0.7f) nodes[j].Left = nodes[i].Left + 0.7f;
      }
    for (VenueNode& v : nodes)
      if (v.Left < -6) v.Bands[1] = VmPit;
  }
  for (VenueNode& v : nodes) {
    // One metre beyond the edge, -7 on open road, but never past the pit wall at -20.
    v.LeftOuter = v.Left - 1 < -20 ? -20 : v.Left - 1;
    v.RightOuter = v.Right + 1;
    // The ground reaches 20 m past the edges.
    v.Offsets[0] = std::fmin(v.Offsets[0], v.Left - 20.0);
    // On open road both ends stay at 26 m; beside the pit lane the left one goes out to -40.
    v.Offsets[7] = std::fmax(v.Offsets[7], v.Right + 20.0);
  }
  for (const auto& cp : c.Checkpoints) nodes[NearestNode(nodes, cp.second)].Checkpoint = cp.first;
}

// Turns a point about (cx, cy) and leaves it relative to that centre, so the centre itself lands
// on 0, 0: a point 10 m along x from it, turned by a quarter, ends at (0, 10). With a centre of 0,
// 0 it also turns directions. px and py are taken first because *x is overwritten before *y is
// worked out.
void Place(double* x, double* y, double cx, double cy, double turn) {
  const double px = *x - cx, py = *y - cy;
  *x = px * std::cos(turn) - py * std::sin(turn);
  *y = px * std::sin(turn) + py * std::cos(turn);
}

TrackMaterial MakeMaterial(int i) {
  TrackMaterial m{};
  snprintf(m.MaterialName, sizeof m.MaterialName, "%s", MaterialNames[i]);
  m.BaseColour = Colour4{255, 255, 255, 0};
  m.PatternRows = 1;
  m.PaletteCount = 1;
  m.Palette = new Colour4[1]{MaterialColours[i]};
  m.ColumnCount = 1;
  m.ColumnEnds = new int32_t[1]{65536};
  // Two of the cell's four indexes: the pattern's average is the colour itself.
  m.Cells = new uint8_t[4]{0, 0, 255, 255};
  m.Rect[0] = m.Rect[1] = 64;
  m.SurfaceWord = VenueMaterialKinds[i];
  m.Surface = SurfaceRecord{(uint8_t)VenueMaterialKinds[i], 0};
  return m;
}

Duplicator MakeShape(const char* name, double radius, double height, int movable, int layout, int pit, int material) {
  Duplicator d{};
  d.Kind = 1;
  d.Scale = 1.0f;
  d.Physics[0] = 40000.0f, d.Physics[1] = 0.7f, d.Physics[2] = 300.0f, d.Physics[3] = 20.0f;
  d.Flags[1] = (uint8_t)movable, d.Flags[2] = (uint8_t)layout, d.Flags[3] = (uint8_t)pit;
  ShapeProfile* s = new ShapeProfile();
  snprintf(s->ProfileName, sizeof s->ProfileName, "%s", name);
  s->Segments = 12;
  s->DetailDistance = 200.0f;
  s->PointCount = 4;
  // Four pairs of radius and height, from the top centre over the rim down to the bottom centre:
  // each shape is a cylinder, cone_small too.
  s->Points = new float[8]{0.0f, (float)height, (float)radius, (float)height, (float)radius, 0.0f, 0.0f, 0.0f};
  s->MappingCount = 1;
  s->Mappings = new ShapeMapping[1]{ShapeMapping{0, 3, (int16_t)material, {0, 0, 0}}};
  d.Shape = s;
  return d;
}

// Holds the objects of a venue until their final places are known. Camera points go straight into
// W; the rest are plain pointers in lists, and there is no destructor, so the function that uses a
// Builder has to move them into the World or delete them.
struct Builder {
  World* W{};
  uint16_t AllConfigs{0xFFFF};  // the mask of every configuration of the venue
  std::vector<WorldObject*> Strips, Surfaces, Others;
  // Camera-zone triangles with the camera object they name (its index is
  // known once the object list is put together).
  std::vector<std::pair<CameraZoneTriangle, WorldObject*>> Zones;
  bool ZonesFull{};

  // A corner of a camera zone; quads side by side share their corners.
  int ZonePoint(double x, double y) {
    const CameraZonePoint p{Fix(x), Fix(y)};
    for (int i = 0; i < W->CameraPointCount; ++i)
      if (W->CameraPoints[i].X == p.X && W->CameraPoints[i].Y == p.Y) return i;
    // When the points run out the build carries on with point 0, and BuildVenueWorld refuses the
    // result at the end because of the flag.
    if (W->CameraPointCount >= World::MaxZonePoints) return ZonesFull = true, 0;
    W->CameraPoints[W->CameraPointCount] = p;
    return W->CameraPointCount++;
  }
  // A quad (corners clockwise seen from above) of the camera's zone.
  void ZoneQuad(const double (*corners)[2], float floor, WorldObject* camera) {
    int p[4];
    for (int k = 0; k < 4; ++k) p[k] = ZonePoint(corners[k][0], corners[k][1]);
    // The quad is cut along the line from corner 0 to corner 2. The camera index is -1 until
    // BuildVenueWorld knows it.
    Zones.push_back({CameraZoneTriangle{p[0], p[1], p[2], -1, floor}, camera});
    Zones.push_back({CameraZoneTriangle{p[0], p[2], p[3], -1, floor}, camera});
  }
  CameraObject* Camera(double x, double y, double height, int flags, uint16_t mask) {
    CameraObject* c = new CameraObject();
    c->X = Fix(x), c->Y = Fix(y);
    c->Height = (float)height;
    c->Flags = flags;
    c->ConfigMask = mask;
    // A camera that fixes the view frames its zoom in metres across at the
    // car: 20 m for a fixed one, 10 m near to 24 m far for a zooming one.
    if (flags & 1) c->Zoom = 20.0f;
    if (flags & 4) c->Zoom = 24.0f, c->FarDistance = 120.0f, c->NearZoom = 10.0f, c->NearDistance = 15.0f;
    Others.push_back(c);
    return c;
  }

  // Offsets run along the strip's own x axis, turned by heading; heights are absolute, not
  // relative to the node. The strip's place in Strips is the index that surfaces use, so callers
  // note the size before adding.
  StripObject* Strip(double x, double y, double heading, const double* offsets, const double* heights, int count,
                     float slope, uint16_t mask) {
    StripObject* s = new StripObject();
    s->X = Fix(x), s->Y = Fix(y);
    s->Heading = (float)heading;
    s->ConfigMask = mask;
    s->PointCount = (uint8_t)count;
    s->Points = new StripPoint[count]();
    for (int i = 0; i < count; ++i) {
      s->Points[i].Offset = Fix(offsets[i]);
      s->Points[i].Height = Fix(heights[i]);
      s->Points[i].Second = slope;
      s->Points[i].Group = (uint8_t)(i + 3);
    }
    Strips.push_back(s);
    return s;
  }

  // start and end are indexes of two strips. Curve k joins point k of the one to point k of the
  // other, and link k paints the band between curves k and k + 1; both strips therefore need
  // bandCount + 1 points, eight for seven bands.
  void Surface(int start, int end, const int* bands, int bandCount, int checkpoint, uint16_t mask) {
    SurfaceObject* s = new SurfaceObject();
    s->Flags = 1;
    s->StartIndex = start, s->EndIndex = end;
    s->ConfigMask = mask;
    s->CurveCount = bandCount + 1;
    s->Curves = new SurfaceCurve[bandCount + 1]();
    for (int k = 0; k <= bandCount; ++k) s->Curves[k].StartPoint = s->Curves[k].EndPoint = k;
    s->LinkCount = bandCount;
    s->Links = new SurfaceLink[bandCount]();
    for (int k = 0; k < bandCount; ++k) s->Links[k] = SurfaceLink{k, k + 1, (int16_t)bands[k], 1, {0, 0}};
    s->Checkpoint = (uint8_t)checkpoint;
    s->SecondByte = 3;
    Surfaces.push_back(s);
  }

  // marker counts from 1, with 0 for an object that is no marker; markers pass -1 as duplicator.
  // directions is a mask: 1 forwards, 2 reversed, 3 both.
  PlacedObject* Placed(double x, double y, double heading, double height, int flags, int duplicator, int marker,
                       uint16_t mask, uint8_t directions) {
    PlacedObject* p = new PlacedObject();
    p->X = Fix(x), p->Y = Fix(y);
    p->HeadingRadians = (float)heading;
    p->Height = (float)height;
    p->PlacedFlags = flags;
    p->DuplicatorIndex = (int16_t)duplicator;
    p->MarkerIndex = (uint8_t)marker;
    p->ConfigMask = mask;
    p->DirectionMask = directions;
    Others.push_back(p);
    return p;
  }
};

// The point at lateral metres to the right of node v.
void Beside(const VenueNode& v, double lateral, double* x, double* y) {
  *x = v.X + v.Dy * lateral;
  *y = v.Y - v.Dx * lateral;
}

// Makes the objects of one configuration and fills its path. config counts from 1 and is also the
// bit of the mask, so bit 0 belongs to no configuration. grids is left as passed when GridAt is
// below 0.
void AddLoop(Builder& b, const VenueConfigSource& c, const std::vector<VenueNode>& nodes, int config,
             TrackPath* path, int schemes, const StartGrid* grids[2]) {
  const uint16_t mask = (uint16_t)(1 << config);
  const int n = (int)nodes.size();
  const int first = (int)b.Strips.size();
  for (const VenueNode& v : nodes) {
    double heights[8];
    for (int k = 0; k < 8; ++k) heights[k] = v.Z + v.Bank * v.Offsets[k];
    // This heading, used for the placed objects too, counts counterclockwise from +y; it turns the
    // strip's x axis to the right of the road, so positive offsets lie right. Driving along +x it
    // is -90 degrees.
    b.Strip(v.X, v.Y, std::atan2(-v.Dx, v.Dy), v.Offsets, heights, 8, (float)std::atan(v.Grade), mask);
  }
  // Where walls line the road (the echo stretch), a wall 1.2 m high stands
  // 8 m right of the centre: a strip every five nodes, seen from both sides.
  for (int i = 0; i + 5 <= n; i += 5) {
    const VenueNode &a = nodes[i], &e = nodes[i + 5];
    if (!a.Echo || !e.Echo) continue;
    double x0, y0, x1, y1;
    Beside(a, 8, &x0, &y0);
    Beside(e, 8, &x1, &y1);
    const double half = std::hypot(x1 - x0, y1 - y0) / 2, z0 = a.Z + a.Bank * 8, z1 = e.Z + e.Bank * 8;
    const double offsets[4] = {-half, half, half, -half}, heights[4] = {z0, z1, z1 + 1.2, z0 + 1.2};
    StripObject* wall = b.Strip((x0 + x1) / 2, (y0 + y1) / 2, std::atan2(y1 - y0, x1 - x0), offsets, heights, 4, 0.0f, mask);
    wall->MaterialIndex = VmWall;
    wall->TriangleCount = 4;
    wall->Triangles = new StripTriangle[4]{{{0, 1, 2}, 0}, {{0, 2, 3}, 0}, {{0, 2, 1}, 0}, {{0, 3, 2}, 0}};
  }
  std::vector<WorldObject*> surfaces;
  // Surface i spans strips i and i + 1 and takes bands and checkpoint from node i; the modulo
  // joins the last strip to the first.
  for (int i = 0; i < n; ++i) b.Surface(first + i, first + (i + 1) % n, nodes[i].Bands, 7, nodes[i].Checkpoint, mask);
  // The path.
  path->Flags = TrackPath::Closed | TrackPath::Driving | TrackPath::Reversible;
  for (const VenueNode& v : nodes)
    if (v.Echo) path->Flags |= TrackPath::HasEcho;
  path->NodeCount = n;
  path->Nodes = new PathNode[n];
  for (int i = 0; i < n; ++i) {
    const VenueNode& v = nodes[i];
    PathNode& p = path->Nodes[i];
    p.Position = FixedVec{Fix(v.X), Fix(v.Y), Fix(v.Z)};
    p.Direction = Vec3{(float)v.Dx, (float)v.Dy, 0.0f};
    p.LeftLimit = v.Left, p.RightLimit = v.Right, p.LeftOuter = v.LeftOuter, p.RightOuter = v.RightOuter;
    p.NodeId = i;
    if (v.Echo)
      for (int row = 0; row < 8; ++row) {
        static const uint8_t wall[8] = {40, 30, 20, 15, 10, 8, 6, 4};
        memcpy(p.Echo + row * 16, wall, 8);
      }
  }
  path->LightImageCount = schemes;
  path->LightImages = new PathLightImage[schemes]();
  // Track-side cameras every 48 nodes, 24 m right of the road and 6 m up,
  // aiming and zooming, plainly looking, or (at the first) fixed along the
  // road; each sees the stretch from 24 nodes before it to 24 after, in
  // zone quads of 8 nodes across the ground.
  for (int first = 0; first < n; first += 48) {
    const VenueNode& at = nodes[(first + 24) % n];
    double cx, cy;
    Beside(at, 24, &cx, &cy);
    const int flags = first == 0 ? 1 : ((first / 48) % 2 ? 2 | 4 : 0);
    // The zones pick cameras whatever the configuration: a camera serves
    // every configuration, as configurations share stretches of road.
    CameraObject* camera = b.Camera(cx, cy, at.Z + 6, flags, b.AllConfigs);
    camera->Heading = (float)std::atan2(-at.Dx, at.Dy), camera->Pitch = -0.1f;
    const int last = first + 48 < n ? first + 48 : n;
    for (int i = first; i < last; i += 8) {
      // The last quad of a stretch may be shorter, and the last of the lap ends on node 0: with
      // 100 nodes the third stretch is one quad from node 96 to node 0.
      const VenueNode &a = nodes[i], &e = nodes[(i + 8 < last ? i + 8 : last) % n];
      double q[4][2];
      Beside(a, -22, &q[0][0], &q[0][1]);
      Beside(e, -22, &q[1][0], &q[1][1]);
      Beside(e, 22, &q[2][0], &q[2][1]);
      Beside(a, 22, &q[3][0], &q[3][1]);
      b.ZoneQuad(q, (float)(std::fmin(a.Z, e.Z) - 3), camera);
    }
  }
  // Rows of cones and tyre stacks standing on the ground beside the road.
  for (const VenueRow& row : c.Rows)
    for (int k = 0; k < row.Count; ++k) {
      const VenueNode& v = nodes[NearestNode(nodes, row.Along + k * row.Step)];
      double x, y;
      Beside(v, row.Lateral, &x, &y);
      b.Placed(x, y, std::atan2(-v.Dx, v.Dy), v.Z + v.Bank * row.Lateral, 8, row.Duplicator, 0, mask, 3);
    }
  // The grids, forwards and reversed, with start markers on their slots.
  if (c.GridAt >= 0) {
    for (int dir = 0; dir < 2; ++dir) {
      // Reversed, the same distance is measured from the far end: on a 300 m straight a grid at
      // 200 m has its reversed twin at 100 m.
      const double along = dir ? c.Segments[0].Length - c.GridAt : c.GridAt;
      // The grid stands on the first straight, from node 0.
      const VenueNode& v = nodes[0];
      StartGrid* g = new StartGrid();
      g->X = Fix(v.X + v.Dx * along), g->Y = Fix(v.Y + v.Dy * along);
      g->Heading = (float)(std::atan2(-v.Dx, v.Dy) + (dir ? M_PI : 0.0));
      g->ConfigMask = mask;
      g->DirectionMask = (uint8_t)(dir ? 2 : 1);
      b.Others.push_back(g);
      // Called after the fields are set and before the slots are read, below and in CheckLoop. The
      // grid belongs to Others; grids only lends it.
      g->Prepare();
      grids[dir] = g;
      // The start lights 12 m ahead of the grid's front, across the road.
      const double at = along + (dir ? -12.0 : 12.0);
      b.Placed(v.X + v.Dx * at, v.Y + v.Dy * at, std::atan2(-v.Dx, v.Dy), v.Z, PlacedObject::LampCarrier | 8,
               GantryDuplicator, 0, mask, g->DirectionMask);
      for (int slot = 0; slot < 24; ++slot) {
        FixedVec p;
        float heading;
        g->GetSlotPosition(slot, &p, &heading);
        b.Placed(p.x / 65536.0, p.y / 65536.0, heading, 0.0, PlacedObject::Marker, -1, slot + 1, mask, g->DirectionMask);
      }
    }
  }
  if (c.PitFrom >= 0) {
    const int from = NearestNode(nodes, c.PitFrom), to = NearestNode(nodes, c.PitTo);
    for (int k = 0; k < 24; ++k) {
      // Spreads 24 boxes evenly over the range and stops short of its end: from node 10 to 58 they
      // stand at 10, 12 and so on to 56.
      const VenueNode& v = nodes[from + (to - from) * k / 24];
      double x, y;
      Beside(v, -13, &x, &y);
      x += 2 * v.Dx, y += 2 * v.Dy;  // between nodes
      b.Placed(x, y, std::atan2(-v.Dx, v.Dy), 0.0, PlacedObject::Marker | PlacedObject::PitMarker, -1, k + 1, mask, 3);
      if (k % 2 == 0) {
        Beside(v, -18, &x, &y);
        b.Placed(x, y, std::atan2(-v.Dx, v.Dy), v.Z, 8, 4, 0, mask, 3);
      }
    }
    const VenueNode& m = nodes[(from + to) / 2];
    PitLaneZone* zone = new PitLaneZone();
    double x, y;
    Beside(m, -13.5, &x, &y);
    zone->X = Fix(x), zone->Y = Fix(y);
    // The zone's length runs along its heading, so this is the road's angle from +x, a quarter
    // turn from the heading the placed objects use.
    zone->Heading = (float)std::atan2(m.Dy, m.Dx);
    zone->HalfLength = (float)((c.PitTo - c.PitFrom) / 2 + 10);
    // With the centre at -13.5 this covers -20 to -7, the band that Dress paints as pit lane.
    zone->HalfWidth = 6.5f;
    zone->SpeedLimit = 80;
    zone->ZoneFlags = 1;
    zone->Reference = FixedVec{Fix(x), Fix(y), Fix(m.Z)};
    zone->ConfigMask = mask;
    b.Others.push_back(zone);
  }
}

void AddPatch(Builder& b, double x, double y, double hx, double hy, double turn, uint16_t mask) {
  // Two strips across the patch, the surface between them.
  const double offsets[2] = {-hx, hx}, heights[2] = {1.0, 1.0};
  const int first = (int)b.Strips.size();
  for (int side = 0; side < 2; ++side) {
    double sx = 0, sy = side ? hy : -hy;
    Place(&sx, &sy, 0, 0, turn);
    b.Strip(x + sx, y + sy, turn, offsets, heights, 2, 0.0f, mask);
  }
  const int bands[1] = {VmApron};
  b.Surface(first, first + 1, bands, 1, 0, mask);
  // A camera at a corner of the patch, 8 m up, aiming at the cars all over it.
  double cx = -hx - 5, cy = -hy - 5;
  Place(&cx, &cy, 0, 0, turn);
  b.Camera(x + cx, y + cy, 9.0, 2 | 4, mask);
  double q[4][2] = {{-hx, -hy}, {-hx, hy}, {hx, hy}, {hx, -hy}};
  for (auto& c : q) {
    Place(&c[0], &c[1], 0, 0, turn);
    c[0] += x, c[1] += y;
  }
  // back() is the camera made above, so nothing may be added to Others in between.
  b.ZoneQuad(q, -5.0f, b.Others.back());
}

// The rules a generated path keeps; "" when it keeps them all.
std::string CheckLoop(const VenueConfigSource& c, const std::vector<VenueNode>& nodes, const StartGrid* grids[2]) {
  const int n = (int)nodes.size();
  int road = 0;
  std::vector<int> checkpoints;
  char text[160];
  for (int i = 0; i < n; ++i) {
    const VenueNode& a = nodes[i];
    const VenueNode& b = nodes[(i + 1) % n];
    const double spacing = std::hypot(b.X - a.X, b.Y - a.Y);
    if (spacing < 3.0 || spacing > 5.0) return "nodes stand 3 to 5 m apart";
    if (std::fabs(a.LeftOuter - b.LeftOuter) >= 0.8f || std::fabs(a.RightOuter - b.RightOuter) >= 0.8f)
      return "outer limits change by under 0.8 m a node";
    if (a.LeftOuter > -1.9f || a.RightOuter < 1.9f) return "outer limits lie 1.9 m or more from the centre";
    if (a.Offsets[0] > a.Left - 20.0 || a.Offsets[7] < a.Right + 20.0) return "the ground reaches 20 m past the edges";
    for (double o : a.Offsets) {
      // At the usual 26 m this allows a full bank of up to about 0.038: 0.038 * 26 is 0.99 m,
      // while 0.04 gives 1.04 m and fails.
      const double rise = a.Bank * o;
      if (rise < -2.0 || rise > 1.0) return "the ground lies from 2 m below to 1 m above the node";
      if (a.Z + rise < 0.0 || a.Z + rise > 50.0) return "the ground lies between 0 and 50 m";
    }
    if (SurfaceTakesRubber(VenueMaterialKinds[a.Bands[3]])) ++road;
    if (a.Checkpoint) checkpoints.push_back(a.Checkpoint);
    // An exact comparison works because Dress assigns -20 and the ramps only lower an edge, never
    // raise it.
    if (c.PitFrom >= 0 && a.Along >= c.PitFrom && a.Along <= c.PitTo && (a.Left != -20.0f || a.LeftOuter != -20.0f))
      return "the pit lane's edge widens to its wall over the boxes";
  }
  // The nodes were walked in lap order, so this demands 1, 2, 3 and 4 in that order without gaps
  // or repeats; a lap with fewer, or none, passes.
  for (size_t k = 0; k < checkpoints.size(); ++k)
    if (checkpoints[k] != (int)k + 1 || checkpoints[k] > 4) return "checkpoints run 1 to 4 along the lap";
  const bool rallycross = c.DirtFrom >= 0;
  // road counts nodes whose middle band takes rubber. A share of 0.7 or more is refused with a
  // dirt stretch and demanded without one: 100 other nodes in 400 leave 0.75, too much road for a
  // rallycross.
  if (((double)road / n >= 0.7) == rallycross) return rallycross ? "a rallycross is mostly dirt" : "a road track is mostly road";
  if (c.GridAt >= 0) {
    if (c.Segments.empty() || c.Segments[0].Arc || c.Segments[0].Length < 250) return "the grid stands on a 250 m straight";
    for (int dir = 0; dir < 2; ++dir)
      for (int slot = 0; slot < 24; ++slot) {
        FixedVec p;
        float heading;
        grids[dir]->GetSlotPosition(slot, &p, &heading);
        const double x = p.x / 65536.0, y = p.y / 65536.0;
        int best = 0;
        for (int i = 0; i < n; ++i)
          if (std::hypot(nodes[i].X - x, nodes[i].Y - y) < std::hypot(nodes[best].X - x, nodes[best].Y - y)) best = i;
        const VenueNode& v = nodes[best];
        const double lateral = (x - v.X) * v.Dy - (y - v.Y) * v.Dx;
        if (lateral < v.Left - 2.0 || lateral > v.Right + 2.0) {
          snprintf(text, sizeof text, "grid slot %d lies %.1f m across, off the road", slot, lateral);
          return text;
        }
        if (v.Z < 0.0 || v.Z > 2.0) return "the ground under the slots lies between 0 and 2 m";
      }
  }
  return "";
}

}  // namespace

// Lines before the first config may name the venue and its turn; the other keys act on the latest
// config and are refused before one. The first bad line ends the read with 0, and venue then keeps
// what was read up to there.
int ParseVenueSource(const std::string& text, VenueSource* venue, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  VenueConfigSource* c = nullptr;
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string key;
    if (!(in >> key)) continue;
    double v[4]{};
    bool good = true;
    if (key == "venue") {
      std::getline(in >> std::ws, venue->Name);
    } else if (key == "turn") {
      // In radians, unlike the degrees of start and arc.
      good = ParseNumbers(in, v, 1, 1), venue->Turn = v[0];
    } else if (key == "config") {
      venue->Configs.emplace_back();
      // Taken again for each config, as growing the vector may move the earlier ones.
      c = &venue->Configs.back();
      std::getline(in >> std::ws, c->Name);
    } else if (!c) {
      good = false;
    } else if (key == "start") {
      good = ParseNumbers(in, v, 3, 3), c->StartX = v[0], c->StartY = v[1], c->StartHeading = v[2];
    } else if (key == "height") {
      good = ParseNumbers(in, v, 1, 1), c->Height = v[0];
    } else if (key == "straight") {
      good = ParseNumbers(in, v, 2, 1), c->Segments.push_back(VenueSegment{false, v[0], 0, v[1], 0});
    } else if (key == "arc") {
      // On the line come angle, radius, bank and grade, and the last two may be left out. The
      // angle goes into Length in degrees, positive to the left.
      good = ParseNumbers(in, v, 4, 2), c->Segments.push_back(VenueSegment{true, v[0], v[1], v[3], v[2]});
    } else if (key == "grid") {
      good = ParseNumbers(in, v, 1, 1), c->GridAt = v[0];
    } else if (key == "pits" || key == "echo" || key == "dirt") {
      good = ParseNumbers(in, v, 2, 2);
      double* range = key == "pits" ? &c->PitFrom : key == "echo" ? &c->EchoFrom : &c->DirtFrom;
      range[0] = v[0], range[1] = v[1];
      if (key == "pits") c->PitTo = v[1];
      if (key == "echo") c->EchoTo = v[1];
      if (key == "dirt") c->DirtTo = v[1];
    } else if (key == "checkpoint") {
      good = ParseNumbers(in, v, 2, 2) && v[0] >= 1 && v[0] <= 4;
      c->Checkpoints.emplace_back((int)v[0], v[1]);
    } else if (key == "patch") {
      good = ParseNumbers(in, v, 4, 4), c->HasPatch = true;
      c->PatchX = v[0], c->PatchY = v[1], c->PatchHalfX = v[2], c->PatchHalfY = v[3];
    } else if (key == "markers") {
      good = ParseNumbers(in, v, 1, 1) && v[0] >= 1 && v[0] <= 24, c->Markers = (int)v[0];
    } else if (key == "row") {
      std::string kind;
      in >> kind;
      good = (kind == "cone" || kind == "tyre") && ParseNumbers(in, v, 4, 4) && v[2] >= 1 && v[2] <= 64 && v[3] > 0;
      c->Rows.push_back(VenueRow{kind == "cone" ? 0 : 1, v[0], v[1], (int)v[2], v[3]});
    } else if (key == "shared") {
      c->Shared = true;
    } else {
      good = false;
    }
    if (!good) {
      *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return 0;
    }
  }
  // Configuration i is bit i + 1 of a 16-bit mask, so 15 is the most that fits.
  if (venue->Configs.empty() || venue->Configs.size() > 15) {
    *error = "a venue has 1 to 15 configurations";
    return 0;
  }
  return 1;
}

int BuildVenueWorld(const VenueSource& venue, World* w, BuiltVenue* built, std::string* error) {
  const int row = GetTrackIndex(venue.Name.c_str());
  if (row < 0) {
    *error = "\"" + venue.Name + "\" is not in the track table";
    return 0;
  }
  const TrackInfo& info = TrackTable[row];
  if ((int)venue.Configs.size() != info.ConfigCount) {
    *error = "the track table's configuration count differs";
    return 0;
  }
  const int configs = (int)venue.Configs.size();
  built->Nodes.assign(configs, {});
  // Raw nodes, then the box of everything to centre the venue.
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  auto grow = [&](double x, double y, double r) {
    x0 = std::fmin(x0, x - r), x1 = std::fmax(x1, x + r), y0 = std::fmin(y0, y - r), y1 = std::fmax(y1, y + r);
  };
  for (int i = 0; i < configs; ++i) {
    const VenueConfigSource& c = venue.Configs[i];
    if (!c.Segments.empty()) {
      if ((info.PathFlags[i] != 0) != true) {
        *error = "a path on a configuration the table marks path-less";
        return 0;
      }
      if (!MakeLoop(c, &built->Nodes[i], error)) return 0;
      Dress(c, built->Nodes[i]);
      for (const VenueNode& v : built->Nodes[i]) grow(v.X, v.Y, 26);
    }
    if (c.HasPatch) grow(c.PatchX, c.PatchY, std::hypot(c.PatchHalfX, c.PatchHalfY));
  }
  bool left = false, right = false;
  for (const VenueConfigSource& c : venue.Configs)
    for (const VenueSegment& s : c.Segments)
      if (s.Arc) (s.Length > 0 ? left : right) = true;
  if (left != right) {
    *error = "the bends turn both ways";
    return 0;
  }
  built->CentreX = (x0 + x1) / 2, built->CentreY = (y0 + y1) / 2;
  const double turn = venue.Turn;
  for (auto& nodes : built->Nodes)
    for (VenueNode& v : nodes) {
      // Positions turn about the centre and land around the origin; directions are turned about 0,
      // 0 so that they stay unit vectors. Heights, banks and distances along do not change.
      Place(&v.X, &v.Y, built->CentreX, built->CentreY, turn);
      double dx = v.Dx, dy = v.Dy;
      Place(&dx, &dy, 0, 0, turn);
      v.Dx = dx, v.Dy = dy;
    }
  // The record.
  for (float& bias : w->LodBias) bias = 1.0f;
  w->ConfigCount = configs;
  w->Configs = new TrackConfig[configs]();
  w->Materials.Count = VmCount;
  w->Materials.Items = new TrackMaterial[VmCount];
  for (int i = 0; i < VmCount; ++i) w->Materials.Items[i] = MakeMaterial(i);
  w->ShadowLength = 1.0f, w->ShadowHeight = 1.0f;
  w->DuplicatorCount = 6;
  // The order is fixed by its users: rows take 0 and 1, pit boxes 4 and the gantry 5.
  w->Duplicators = new Duplicator[6];
  // Cones and tyre stacks are movable of the second kind: their bodies wake
  // when a car touches them (the first kind's never do).
  w->Duplicators[0] = MakeShape("cone_small", 0.15, 0.5, 2, 1, 0, VmKerb);
  w->Duplicators[1] = MakeShape("tyre_stack", 0.35, 0.8, 2, 1, 0, VmRunOff);
  w->Duplicators[2] = MakeShape("chalk_line", 0.5, 0.01, 0, 1, 0, VmApron);
  w->Duplicators[3] = MakeShape("post_marker", 0.05, 1.2, 0, 1, 0, VmKerb);
  w->Duplicators[4] = MakeShape("pit_box", 2.0, 0.2, 0, 0, 1, VmPit);
  w->Duplicators[5] = Duplicator{};
  w->Duplicators[5].Kind = 0;
  w->Duplicators[5].Scale = 1.0f;
  w->Duplicators[5].Model = MakeGantryModel();
  w->LightSchemeCount = info.LightSchemeCount;
  w->LightSchemes = new LightScheme[w->LightSchemeCount]();
  for (int i = 0; i < w->LightSchemeCount; ++i) {
    LightScheme& s = w->LightSchemes[i];
    s.TimeOfDay = info.TimeOfDay[i], s.Sky = info.Sky[i];
    s.LitColour = Colour4{255, 250, 240, 0}, s.SecondColour = Colour4{120, 130, 150, 0};
    s.ThirdColour = Colour4{140, 175, 225, 0};
    s.ThirdStrength = 1.0f, s.LitStrength = 1.0f, s.DistanceFactor = 1.0f;
    s.SunHeading = 0.6f + i * 0.8f, s.SunElevation = 0.9f - 0.25f * s.TimeOfDay / 7.0f;
    s.FogStart = 400.0f, s.FogEnd = 2000.0f;
    s.FogColour = Colour4{180, 190, 200, 0};
    // The sky picture of its kind; overcast skies bring fog.
    static const char* const Skies[3] = {"sky_clear", "sky_cloudy", "sky_overcast"};
    snprintf(s.SkyTexture, sizeof s.SkyTexture, "%s", Skies[s.Sky < 3 ? s.Sky : 0]);
    if (s.Sky == 2) {
      s.Flags |= 1;
      s.FogStart = 150.0f, s.FogEnd = 900.0f;
      s.FogColour = Colour4{170, 172, 178, 0};
    }
  }
  Builder b;
  b.W = w;
  const uint16_t allConfigs = (uint16_t)(((1 << (configs + 1)) - 1));
  b.AllConfigs = allConfigs;
  // Kept across the loop: a configuration without a patch of its own sets its markers on the patch
  // of an earlier one.
  double patchX = 0, patchY = 0, patchHx = 0, patchHy = 0;
  for (int i = 0; i < configs; ++i) {
    const VenueConfigSource& c = venue.Configs[i];
    snprintf(w->Configs[i].Name, sizeof w->Configs[i].Name, "%s", c.Name.c_str());
    w->Configs[i].ImageRows = 24, w->Configs[i].ImageColumns = 6;
    TrackPath& path = w->Configs[i].Path;
    if (!built->Nodes[i].empty()) {
      const StartGrid* grids[2]{};
      AddLoop(b, c, built->Nodes[i], i + 1, &path, w->LightSchemeCount, grids);
      const std::string problem = CheckLoop(c, built->Nodes[i], grids);
      if (!problem.empty()) {
        *error = "\"" + c.Name + "\": " + problem;
        // The lists have not reached the World yet, so nothing else would delete these objects.
        for (auto* list : {&b.Strips, &b.Surfaces, &b.Others})
          for (WorldObject* o : *list) delete o;
        return 0;
      }
    } else {
      path.LightImageCount = w->LightSchemeCount;
      path.LightImages = new PathLightImage[w->LightSchemeCount]();
    }
    if (c.HasPatch) {
      patchX = c.PatchX, patchY = c.PatchY, patchHx = c.PatchHalfX, patchHy = c.PatchHalfY;
      Place(&patchX, &patchY, built->CentreX, built->CentreY, turn);
      AddPatch(b, patchX, patchY, patchHx, patchHy, turn, c.Shared ? allConfigs : (uint16_t)(1 << (i + 1)));
    }
    for (int k = 0; k < c.Markers; ++k) {
      // Two columns facing along the patch, each configuration its own file.
      double mx = (k % 2) * 10.0 - 5.0 + (i % 4) * 30.0 - 45.0, my = -patchHy + 12.0 + (k / 2) * 8.0;
      // Before the turn, k = 3 and i = 1 give mx = 5 + 30 - 45 = -10 and put my 20 m in from the
      // near edge.
      Place(&mx, &my, 0, 0, turn);
      b.Placed(patchX + mx, patchY + my, turn, 0.0, PlacedObject::Marker, -1, k + 1, (uint16_t)(1 << (i + 1)), 3);
    }
  }
  w->ObjectCount = 0;
  // Strips must come first: surfaces store positions in b.Strips as object indexes, which holds
  // only while that list starts at 0.
  for (auto* list : {&b.Strips, &b.Surfaces, &b.Others})
    for (WorldObject* o : *list) {
      if (w->ObjectCount >= World::MaxObjects) {
        *error = "too many objects";
        return 0;
      }
      w->Objects[w->ObjectCount++] = o;
    }
  // The zones name their cameras by object index.
  if (b.ZonesFull || b.Zones.size() > (size_t)World::MaxZonePoints) {
    *error = "too many camera zones";
    return 0;
  }
  w->CameraTriangleCount = 0;
  for (auto& [triangle, camera] : b.Zones) {
    for (int i = 0; i < w->ObjectCount; ++i)
      if (w->Objects[i] == camera) triangle.Camera = i;
    w->CameraTriangles[w->CameraTriangleCount++] = triangle;
  }
  // Lit objects carry one empty lighting record a scheme.
  for (int i = 0; i < w->ObjectCount; ++i)
    if (w->Objects[i]->IsLit()) static_cast<LitObject*>(w->Objects[i])->AllocateLighting(w->LightSchemeCount);
  const std::string problem = CheckWorldRecord(*w);
  if (!problem.empty()) {
    *error = problem;
    return 0;
  }
  return 1;
}

// A minimal world: one flat road rectangle at height 0 and a single light scheme. It appends to
// w->Objects without resetting the count, so w must come in empty; strips 0 and 1 are then objects
// 0 and 1, as the surface expects.
int BuildRoadPatchWorld(double x0, double x1, double y0, double y1, World* w) {
  for (float& bias : w->LodBias) bias = 1.0f;
  w->ConfigCount = 1;
  w->Configs = new TrackConfig[1]();
  snprintf(w->Configs[0].Name, 16, "Road patch");
  w->Configs[0].ImageRows = 24, w->Configs[0].ImageColumns = 6;
  w->Materials.Count = VmCount;
  w->Materials.Items = new TrackMaterial[VmCount];
  for (int i = 0; i < VmCount; ++i) w->Materials.Items[i] = MakeMaterial(i);
  w->LightSchemeCount = 1;
  w->LightSchemes = new LightScheme[1]();
  Builder b;
  b.W = w;
  const double offsets[2] = {x0, x1}, heights[2] = {0.0, 0.0};
  b.Strip(0, y0, 0, offsets, heights, 2, 0.0f, 0xFFFF);
  b.Strip(0, y1, 0, offsets, heights, 2, 0.0f, 0xFFFF);
  const int bands[1] = {VmRoad};
  b.Surface(0, 1, bands, 1, 0, 0xFFFF);
  for (WorldObject* o : b.Strips) w->Objects[w->ObjectCount++] = o;
  for (WorldObject* o : b.Surfaces) {
    static_cast<LitObject*>(o)->AllocateLighting(1);
    w->Objects[w->ObjectCount++] = o;
  }
  return 1;
}

// Expects a World that BuildVenueWorld accepted for the same venue, since that is where the name
// was checked against the track table. Paths are written after the world, and files already made
// stay when a later one fails.
int WriteVenueFiles(const VenueSource& venue, const World& w, std::string* error) {
  char path[96];
  snprintf(path, sizeof path, "data\\wld\\%s.wld", venue.Name.c_str());
  MakeFoldersFor(path);
  if (!WriteWorldFile(w, path, error)) return 0;
  const int row = GetTrackIndex(venue.Name.c_str());
  for (int i = 0; i < w.ConfigCount; ++i) {
    if (!TrackTable[row].PathFlags[i]) continue;
    const TrackPath& p = w.Configs[i].Path;
    snprintf(path, sizeof path, "data\\smx\\%s%d.pth", TrackTable[row].Code, i + 1);
    BinaryFile f;
    MakeFoldersFor(path);
    if (!f.Create(nullptr, path, "KVOPTH", 0, 0)) {
      *error = std::string("cannot create ") + path;
      return 0;
    }
    // The layout is the node count, a 0, then ten 32-bit values a node: three fixed-point
    // coordinates and seven floats kept as their raw bits.
    f.WriteInt(p.NodeCount);
    f.WriteInt(0);
    for (int k = 0; k < p.NodeCount; ++k) {
      const PathNode& n = p.Nodes[k];
      f.WriteInt(n.Position.x), f.WriteInt(n.Position.y), f.WriteInt(n.Position.z);
      for (float v : {n.Direction.x, n.Direction.y, n.Direction.z, n.LeftLimit, n.RightLimit, n.LeftOuter, n.RightOuter}) {
        int32_t bits;
        memcpy(&bits, &v, 4);
        f.WriteInt(bits);
      }
    }
    // The single writes are not tested one by one; the result of Close decides whether the file
    // counts as written.
    if (!f.Close()) {
      *error = std::string("cannot write ") + path;
      return 0;
    }
  }
  return 1;
}
