// Choosing and reversing a configuration, classifying its objects, and the
// questions the race code asks of it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "graphics/object_file.h"
#include "race/path_follower.h"
#include "ui/message_lines.h"
#include "world/placed_object.h"
#include "world/start_grid.h"
#include "world/surface_object.h"
#include "world/world.h"

// Switches the loaded world to one configuration and direction, then answers the race code's
// questions about starts, pits, cameras and learnt path data. SetConfig drives the work: it undoes
// the old reversal, applies the new one, prepares objects and lets BuildConfigObjects sort them
// into lists and size the grid. The path pointers chosen here share one TrackPath and narrow step
// by step, so a non-null InfoPath implies that the others are set. They must be chosen before
// objects are classified or path info is loaded. Positions are 16.16 fixed point, 65536 to the
// unit.
void World::SelectConfigData() {
  ConfigPath = NodePath = DrivingPath = InfoPath = nullptr;
  Path = nullptr;
  if (ConfigIndex < 1 || ConfigIndex > ConfigCount) return;
  TrackPath* path = &Configs[ConfigIndex - 1].Path;
  ConfigPath = path;
  if (path->NodeCount <= 0) return;
  NodePath = path;
  if (!(path->Flags & TrackPath::Driving)) return;
  DrivingPath = path;
  Path = path;
  if (path->Flags & TrackPath::Closed) InfoPath = path;
}

// Reverses n entries of size bytes, then moves the first k to the end.
static void ReverseRotate(uint8_t* data, int n, int size, int k) {
  if (!data || n <= 1) return;
  // The swap buffer limits size to 8 bytes. With n = 5 and k = 2, entries 0 1 2 3 4 become 4 3 2 1
  // 0 and then 2 1 0 4 3; a second call with the same k restores the first order.
  uint8_t t[8];
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    memcpy(t, data + i * size, size);
    memcpy(data + i * size, data + j * size, size);
    memcpy(data + j * size, t, size);
  }
  k %= n;
  if (k <= 0) return;
  uint8_t* copy = new uint8_t[(size_t)n * size];
  memcpy(copy, data + (size_t)k * size, (size_t)(n - k) * size);
  memcpy(copy + (size_t)(n - k) * size, data, (size_t)k * size);
  memcpy(data, copy, (size_t)n * size);
  delete[] copy;
}

// Works in place on the stored configuration and toggles Reversed, so SetConfig calls it again to
// return to the forward data.
void World::ReverseConfig() {
  if (ConfigIndex < 1 || ConfigIndex > ConfigCount) {
    Reversed = 0;
    return;
  }
  TrackConfig& config = Configs[ConfigIndex - 1];
  TrackPath& path = config.Path;
  if (path.Flags & TrackPath::Reversible) {
    ReversePath(&path);
    for (IndexList& list : path.StartLists) list.ReverseFlagBits();
    Reversed = !Reversed;
  }
  const int k = config.ImageRows * config.ImageColumns;
  for (int i = 0; i < path.LightImageCount; ++i) {
    PathLightImage& image = path.LightImages[i];
    const int n = image.Width * image.Rows;
    if (n <= 0) continue;  // an empty image stays as it is
    // The double remainder brings the shift into 0 to n - 1 whatever the sign of k: with n = 8, 10
    // gives 2 and -3 gives 5.
    const int shift = ((k % n) + n) % n;
    ReverseRotate(image.Texels4, n, 4, shift);
    ReverseRotate(image.Texels8, n, 8, shift);
  }
}

void World::SetConfig(int config, int reversed) {
  // With no configurations both clamps apply and the index ends at 1, above ConfigCount, hence the
  // range checks that follow.
  if (config > ConfigCount) config = ConfigCount;
  if (config < 1) config = 1;
  if (config == ConfigIndex && (reversed ? 1 : 0) == Reversed) return;
  FreeGrid();
  // ReverseConfig acts on the current ConfigIndex, so the old configuration must be turned back
  // before the index changes.
  if (Reversed) ReverseConfig();
  LightState = 4;
  ConfigIndex = config;
  if (reversed && ConfigIndex >= 1 && ConfigIndex <= ConfigCount &&
      (Configs[ConfigIndex - 1].Path.Flags & TrackPath::Reversible))
    ReverseConfig();
  Materials.ComputeVertexColours();
  CountCheckpoints();
  PrepareObjects(0);
  BuildConfigObjects();
  BuildMapSquares();
  if (ConfigIndex >= 1 && ConfigIndex <= ConfigCount) {
    // InfoPath and ConfigPath are fresh only after BuildConfigObjects has selected them, and the
    // file name depends on Reversed, so loading comes last.
    if (InfoPath) LoadPathInfo();
    if (ConfigPath) BuildPathTiming(ConfigPath);
  }
}

// Finds the highest checkpoint number, not how many there are: surfaces numbered 1 and 3 give 3.
// Direction plays no part.
void World::CountCheckpoints() {
  CheckpointCount = 0;
  for (int i = 0; i < ObjectCount; ++i) {
    WorldObject* o = Objects[i];
    if (o->GetType() != 9 || !o->InConfig(ConfigIndex)) continue;
    const int number = static_cast<SurfaceObject*>(o)->Checkpoint;
    // Three split nodes: numbers above 4 time nothing.
    if (number <= 4 && number > CheckpointCount) CheckpointCount = number;
  }
}

void World::PrepareObjects(int all) {
  // Strips first: surfaces are built from them.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < ObjectCount; ++i) {
      WorldObject* o = Objects[i];
      // Pass 0 takes type 8 alone and pass 1 everything else.
      if ((o->GetType() == 8) != (pass == 0)) continue;
      // Without all, lit objects are skipped unless they are of type 9.
      if (all || !o->IsLit() || o->GetType() == 9) o->Prepare();
    }
}

// The lamp of a colour cell's mapping name, -1 for none.
static int LampOfName(const char* name) {
  // The position in this table is the lamp number. Comparison ignores case but needs the whole
  // name, so "L_RED1" matches and "l_red12" does not.
  static const char* const Names[4] = {"l_red1", "l_red2", "l_red3", "l_green"};
  for (int i = 0; i < 4; ++i)
    if (!strncasecmp(name, Names[i], 16)) return i;
  return -1;
}

// LampModel holds the duplicator index all carriers must share, -1 while none is chosen, or -2
// once the lamps are given up. A seventeenth carrier gives them up too, even when its model
// agrees.
void World::RegisterLampCarrier(PlacedObject* object) {
  if (LampModel == -2) return;
  if ((LampModel >= 0 && LampModel != object->DuplicatorIndex) || LampCarrierCount >= 16) {
    // Carriers that disagree: none shows the lamps.
    ClearLampSlots();
    LampModel = -2;
    return;
  }
  const Duplicator* d = object->GetDuplicator();
  if (LampModel == -1 && d && d->Kind == 0 && d->Model) {
    LampModel = object->DuplicatorIndex;
    // The model's colour cells named by their mapping after a lamp show it;
    // the first of each lamp gives its dimmed off colour.
    const EObject& m = *d->Model;
    for (int c = 0; c < m.Colours.Rows * m.Colours.Columns; ++c) {
      ColourCell& cell = m.Colours.Cells[c];
      if (cell.Mapping >= m.Mappings.Count) continue;
      // A mapping name may fill all 16 bytes without a terminator; the extra zero byte ends it.
      char name[17] = {};
      memcpy(name, m.Mappings.Items[cell.Mapping].Name, 16);
      const int lamp = LampOfName(name);
      if (lamp < 0) continue;
      StartLamp& l = Lamps[lamp];
      int used = 0;
      while (used < 4 && l.Words[used]) ++used;
      if (used == 0) {
        l.Off = cell.Colour;
        if (lamp == 0 && l.Off.R > 96) l.Off.R = 50, l.Off.G = 20, l.Off.B = 20;
        if (lamp == 3 && l.Off.G > 96) l.Off.R = 20, l.Off.G = 50, l.Off.B = 20;
      }
      // Words points into the model's own colour table, so these pointers hold only while that
      // table stays in place. Cells beyond the fourth for a lamp are ignored.
      if (used < 4) l.Words[used] = &cell.Colour;
    }
  }
  if (LampModel == object->DuplicatorIndex) LampCarriers[LampCarrierCount++] = object;
}

// A lamp carrier with a duplicator is never also taken as a marker. Marker numbers count from 1
// and are stored one lower, so start 1 is Starts[0].
void World::RegisterPlacedObject(PlacedObject* object) {
  if ((object->PlacedFlags & PlacedObject::LampCarrier) && object->DuplicatorIndex >= 0) {
    RegisterLampCarrier(object);
    return;
  }
  if (!(object->PlacedFlags & PlacedObject::Marker)) return;
  const int n = object->MarkerIndex;
  if (n < 1 || n > MaxStarts) return;
  PlacedObject** list = object->PlacedFlags & PlacedObject::PitMarker ? Pits : Starts;
  int& count = object->PlacedFlags & PlacedObject::PitMarker ? PitCount : StartCount;
  if (list[n - 1]) return;  // the first of each number wins
  list[n - 1] = object;
  ++count;
}

void World::BuildConfigObjects() {
  // The zone lanes and the grid size below read NodePath and DrivingPath, so the selection comes
  // first.
  if (ConfigIndex >= 1) SelectConfigData();
  PitZoneCount = 0;
  Grid = nullptr;
  ClearLampSlots();
  StartCount = PitCount = PitLaneObjectCount = PitBoxCount = 0;
  memset(Starts, 0, sizeof Starts);
  memset(Pits, 0, sizeof Pits);
  memset(PitBoxes, 0, sizeof PitBoxes);
  int64_t sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
  for (int i = 0; i < ObjectCount; ++i) {
    WorldObject* o = Objects[i];
    // Solid objects are measured before the configuration filter, so the box covers those of every
    // configuration. As it starts from zero, it also contains the world origin.
    if (o->IsSolid()) {
      sx0 = o->MinX < sx0 ? o->MinX : sx0, sx1 = o->MaxX > sx1 ? o->MaxX : sx1;
      sy0 = o->MinY < sy0 ? o->MinY : sy0, sy1 = o->MaxY > sy1 ? o->MaxY : sy1;
    }
    if (!o->InConfig(ConfigIndex) || !o->InDirection(Reversed)) continue;
    switch (o->GetType()) {
      case 4: RegisterPlacedObject(static_cast<PlacedObject*>(o)); break;
      case 7: {
        PitLaneZone* zone = static_cast<PitLaneZone*>(o);
        if (PitZoneCount >= MaxPitZones) break;
        int at = PitZoneCount++;
        // Insertion keeps the zones widest first, with equal widths in order of arrival: half
        // widths 5, 8, 6 end as 8, 6, 5.
        while (at > 0 && PitZones[at - 1]->HalfWidth < zone->HalfWidth) {
          PitZones[at] = PitZones[at - 1];
          --at;
        }
        PitZones[at] = zone;
        // Bit 1 asks for a lane and bit 2 records that the reference point was found on the path;
        // Lane is written only in that case.
        if ((zone->ZoneFlags & 1) && NodePath) {
          PathFollower follower;
          follower.Path = NodePath;
          follower.FindPosition(zone->Reference, 0);
          if (follower.Node < 0) {
            zone->ZoneFlags &= ~2;
          } else {
            zone->ZoneFlags |= 2;
            const PathNode& node = NodePath->Nodes[follower.Node];
            float fraction, lateral;
            NodePath->Locate(follower.Node, zone->Reference, &fraction, &lateral);
            const float width = node.RightLimit - node.LeftLimit;
            // The lane is the eighth of the road the point falls in. With limits -6 and 6 and a
            // lateral of 3, 8 * 9 / 12 gives lane 6. Points beyond the limits go to lane 0 or 7.
            int lane = width > 0.0f ? (int)std::floor(8.0f * (lateral - node.LeftLimit) / width) : 0;
            zone->Lane = lane < 0 ? 0 : (lane > 7 ? 7 : lane);
          }
        }
        break;
      }
      case 15:
        if (!Grid) Grid = static_cast<StartGrid*>(o);
        break;
      default: break;
    }
  }
  // The zones' common centre and bounding radius.
  if (PitZoneCount) {
    double cx = 0, cy = 0;
    for (int i = 0; i < PitZoneCount; ++i) {
      cx += PitZones[i]->X / 65536.0 / PitZoneCount;
      cy += PitZones[i]->Y / 65536.0 / PitZoneCount;
    }
    PitZoneCentreX = (int32_t)std::lround(cx * 65536.0);
    PitZoneCentreY = (int32_t)std::lround(cy * 65536.0);
    double r = 0;
    for (int i = 0; i < PitZoneCount; ++i) {
      // The farthest edge counts, not the farthest centre, so the circle encloses each zone's own
      // circle.
      const double d = std::hypot(PitZones[i]->X / 65536.0 - cx, PitZones[i]->Y / 65536.0 - cy) +
                       std::sqrt(PitZones[i]->RadiusSq);
      r = d > r ? d : r;
    }
    PitZoneRadiusSq = (float)(r * r);
  }
  // Pit-lane objects: placed objects of pit-lane duplicators inside a zone.
  for (int i = 0; i < ObjectCount && PitLaneObjectCount < MaxStarts; ++i) {
    WorldObject* o = Objects[i];
    if (o->GetType() != 4 || !o->InConfig(ConfigIndex) || !o->InDirection(Reversed)) continue;
    PlacedObject* p = static_cast<PlacedObject*>(o);
    if (p->DuplicatorIndex < 0 || p->DuplicatorIndex >= DuplicatorCount || !Duplicators[p->DuplicatorIndex].Flags[3])
      continue;
    // This needs its own pass, because a zone can come later in Objects than the objects inside
    // it.
    if (!FindPitLaneZone(p->X, p->Y)) continue;
    PitLaneObjects[PitLaneObjectCount++] = p;
    if (PitBoxCount < MaxPitBoxes) PitBoxes[PitBoxCount++] = p;
  }
  // The division: the solid box, cut down to the path's reach.
  int64_t x0 = sx0, y0 = sy0, x1 = sx1, y1 = sy1;
  if (DrivingPath) {
    int64_t px0 = INT64_MAX, py0 = INT64_MAX, px1 = INT64_MIN, py1 = INT64_MIN;
    for (int i = 0; i < DrivingPath->NodeCount; ++i) {
      const PathNode& n = DrivingPath->Nodes[i];
      // This is the direction turned a quarter clockwise, so positive laterals lie to the right:
      // heading (0, 1) gives side (1, 0).
      const double sx = n.Direction.y, sy = -n.Direction.x;
      for (double lateral : {n.LeftLimit - 20.0, n.RightLimit + 20.0}) {
        const int64_t x = n.Position.x + (int64_t)std::llround(sx * lateral * 65536.0);
        const int64_t y = n.Position.y + (int64_t)std::llround(sy * lateral * 65536.0);
        px0 = x < px0 ? x : px0, px1 = x > px1 ? x : px1;
        py0 = y < py0 ? y : py0, py1 = y > py1 ? y : py1;
      }
    }
    if (DrivingPath->NodeCount) {
      // Keeps the overlap of both boxes, so distant scenery does not stretch the cells.
      x0 = px0 > x0 ? px0 : x0, y0 = py0 > y0 ? py0 : y0;
      x1 = px1 < x1 ? px1 : x1, y1 = py1 < y1 ? py1 : y1;
    }
  }
  int64_t width = (x1 - x0) / 16, depth = (y1 - y0) / 16;
  // The grid is 16 by 16 with cells at least 10 units wide. A box 80 units across would give 5, so
  // it gets 10 and the grid reaches 160 units from its origin. This also catches an empty or
  // negative overlap.
  if (width < 10 * 65536) width = 10 * 65536;
  if (depth < 10 * 65536) depth = 10 * 65536;
  GridOriginX = (int32_t)x0;
  GridOriginY = (int32_t)y0;
  GridCellSize = (int32_t)width;
  GridCellDepth = (int32_t)depth;
  GridMaxX = (int32_t)(x0 + 16 * width);
  GridMaxY = (int32_t)(y0 + 16 * depth);
  ObjectsCentreX = (int32_t)((sx0 + sx1) / 2);
  ObjectsCentreY = (int32_t)((sy0 + sy1) / 2);
  // Half the longer side of the uncut solid box, not of the grid.
  const int64_t half = (sx1 - sx0) > (sy1 - sy0) ? (sx1 - sx0) / 2 : (sy1 - sy0) / 2;
  ObjectsHalfExtent = (int32_t)half;
  // The carriers show the lamps as they stand.
  for (int i = 0; i < 4; ++i) SetLamp(i, Lamps[i].Lit);
}

// A grid takes precedence over markers, and zero columns count as one. Ten rows of three give 30,
// cut to 24. Markers 1, 2 and 4 give 2, and no markers still give 1.
int World::GetStartCount() const {
  if (Grid) {
    const int n = Grid->Rows * (Grid->Columns ? Grid->Columns : 1);
    return n < 24 ? n : 24;
  }
  // The run of numbers from 1: a gap ends it.
  int n = 0;
  while (n < MaxStarts && Starts[n]) ++n;
  return n < 1 ? 1 : (n > 24 ? 24 : n);
}

// Indices count from 0. An index without a slot or marker leaves the origin and heading 0, with no
// sign of failure.
void World::GetStartPosition(FixedVec* point, float* heading, int index) const {
  *point = FixedVec{};
  *heading = 0.0f;
  if (Grid) {
    if (index >= 0 && index < Grid->Rows * (Grid->Columns ? Grid->Columns : 1)) Grid->GetSlotPosition(index, point, heading);
    return;
  }
  if (index >= 0 && index < MaxStarts && Starts[index]) {
    *point = FixedVec{Starts[index]->X, Starts[index]->Y, 0};
    *heading = Starts[index]->HeadingRadians;
  }
}

void World::GetPitPosition(FixedVec* point, float* heading, int index) const {
  if (index < 0 || index >= MaxStarts || !Pits[index]) return GetStartPosition(point, heading, index);
  const PlacedObject* p = Pits[index];
  *point = FixedVec{p->X, p->Y, 0};
  *heading = p->HeadingRadians;
  // Markers with their own heading keep it, as do those for which no path node is found.
  if (!DrivingPath || (p->PlacedFlags & PlacedObject::OwnHeading)) return;
  PathFollower follower;
  follower.Path = DrivingPath;
  follower.FindPosition(*point, 0);
  if (follower.Node < 0) return;
  const PathNode& n = DrivingPath->Nodes[follower.Node];
  // Heading 0 points along +y and grows counterclockwise, so direction (-1, 0) gives a quarter
  // turn.
  const double base = std::atan2(-n.Direction.x, n.Direction.y);
  const double px = (p->X - (double)n.Position.x) / 65536.0, py = (p->Y - (double)n.Position.y) / 65536.0;
  // Positive means right of the path. Adding 30 degrees there turns the car left, and subtracting
  // on the other side turns it right, so both point towards the path.
  const double side = px * n.Direction.y - py * n.Direction.x;
  *heading = (float)(side > 0 ? base + M_PI / 6 : base - M_PI / 6);
}

bool World::IsDirtTrack() const { return DrivingPath && DrivingPath->RoadFraction < 0.7f; }

// Picks the triangle with the highest floor strictly below the point, the first one on a tie, or
// -1. With floors 0 and 5, height 6 picks 5 but height 5 picks 0.
int World::FindCameraForPoint(const FixedVec& point) const {
  int best = -1;
  float bestFloor = -1e30f;
  const float height = point.z / 65536.0f;
  for (int i = 0; i < CameraTriangleCount; ++i) {
    const CameraZoneTriangle& t = CameraTriangles[i];
    if (!(t.Floor < height)) continue;
    const int corners[3] = {t.A, t.B, t.C};
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k) {
      const CameraZonePoint& a = CameraPoints[corners[(k + 2) % 3]];
      const CameraZonePoint& b = CameraPoints[corners[k]];
      const double ex = ((double)b.X - a.X), ey = ((double)b.Y - a.Y);
      const double ox = ((double)point.x - a.X), oy = ((double)point.y - a.Y);
      // Corners must run clockwise: a point left of an edge is outside, one on the edge is inside.
      // Doubles keep the products of large coordinates from overflowing.
      if (ex * oy - ey * ox > 0) inside = false;
    }
    if (inside && t.Floor > bestFloor) {
      bestFloor = t.Floor;
      best = t.Camera;
    }
  }
  return best;
}

const char* World::GetFileConfigName() const {
  if (ConfigIndex < 1 || ConfigIndex > ConfigCount) return "unknown";
  return Configs[ConfigIndex - 1].Name;
}

// Each direction has its own file, since the nodes run in the other order: configuration 2
// reversed ends in "2R.trs".
void World::GetPathInfoFileName(char* name, int size) const {
  snprintf(name, size, "data\\knw\\%s%d%s.trs", VenueCode, ConfigIndex, Reversed ? "R" : "");
}

void World::LoadPathInfo() {
  if (!InfoPath) return;
  char name[64];
  GetPathInfoFileName(name, sizeof name);
  BinaryFile file;
  int reserved = 0, version = 0;
  // A file that cannot be opened leaves the cross points as they are, without a message.
  if (!file.Open(nullptr, name, "ZNTRST", &reserved, &version, 246, 0)) return;
  const int count = file.ReadInt();
  // Each node takes 24 bytes, three pairs of floats. Checking the size first prevents reading past
  // the data.
  bool good = count == InfoPath->NodeCount && (int64_t)count * 24 <= file.ReadEnd - file.ReadPtr;
  float values[6];
  for (int i = 0; good && i < count; ++i) {
    for (float& v : values) v = file.ReadFloat();
    for (float v : values) good = good && std::isfinite(v);
    for (int k = 0; good && k < 3; ++k) {
      InfoPath->Nodes[i].CrossPoints[k].Lateral = values[k * 2];
      InfoPath->Nodes[i].CrossPoints[k].Darkness = values[k * 2 + 1];
    }
  }
  file.Close();
  if (good) return;
  AddInfoMessage("Path info changed");
  // A bad value may turn up after earlier nodes were filled, so all are reset, to laterals -1, 0
  // and 1.
  for (int i = 0; i < InfoPath->NodeCount; ++i)
    for (int k = 0; k < 3; ++k) {
      InfoPath->Nodes[i].CrossPoints[k].Lateral = (float)(k - 1);
      InfoPath->Nodes[i].CrossPoints[k].Darkness = 0.0f;
    }
}

// Writes the layout LoadPathInfo reads, so the tag, 246 and the field order must match there.
// Returns 0 without an InfoPath or when the file cannot be created.
int World::SavePathInfo() const {
  if (!InfoPath) return 0;
  char name[64];
  GetPathInfoFileName(name, sizeof name);
  BinaryFile file;
  if (!file.Create(nullptr, name, "ZNTRST", 0, 246)) {
    char text[96];
    snprintf(text, sizeof text, "Could not create file : %s", name);
    AddErrorMessage(text);
    return 0;
  }
  file.WriteInt(InfoPath->NodeCount);
  for (int i = 0; i < InfoPath->NodeCount; ++i)
    for (int k = 0; k < 3; ++k) {
      float lateral = InfoPath->Nodes[i].CrossPoints[k].Lateral, darkness = InfoPath->Nodes[i].CrossPoints[k].Darkness;
      if (!std::isfinite(lateral) || !std::isfinite(darkness)) {  // never stored: nothing learnt
        lateral = (float)(k - 1);
        darkness = 0.0f;
      }
      int32_t bits;
      // Copies the float's bits unchanged; a cast would round 0.5 to 0.
      memcpy(&bits, &lateral, 4);
      file.WriteInt(bits);
      memcpy(&bits, &darkness, 4);
      file.WriteInt(bits);
    }
  return file.Close();
}
