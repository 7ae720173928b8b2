/*
 * Turns 8-byte layout records into objects of the current world and back. AddLayoutObject unpacks
 * a record onto the ground, then either enters it in the LayoutCircles table or builds a
 * PlacedObject and appends it to the world's list. RemoveLayoutObject goes the other way, packing
 * added objects again and comparing bytes, so packing and unpacking must stay in step. The added
 * objects form the tail of the world's list, found by subtracting AddedObjectCount from
 * ObjectCount, so both counts must change together. The queries at the end read that tail and the
 * circle table.
 */
#include "world/layout_objects.h"

#include <cmath>
#include <strings.h>

#include <cstring>

#include "frame/globals.h"
#include "physics/physics_list.h"
#include "physics/rigid_body.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/placed_object.h"
#include "net/online_session.h"
#include "world/world.h"

namespace {

const double Pi = 3.14159265358979323846;

// Maps -Pi..Pi onto a byte: 0 becomes 128 and Pi / 2 becomes 192. Pi itself comes to 256, which
// the mask wraps to 0, the same direction as -Pi.
uint8_t PackHeading(double heading) {
  return (uint8_t)(RoundToInt((heading + Pi) * 256.0 / (2 * Pi)) & 255);
}

// The inverse in steps of 1/256 turn: 192 gives Pi / 2. Packing the result again rounds to the
// same byte, which removal by comparison relies on.
float UnpackHeading(uint8_t byte) { return (float)(byte * (2 * Pi) / 256.0 - Pi); }

// Quarter metres, rounded down: 1.3 m gives 5 and -0.1 m gives -1. The byte holds -32 to 31.75 m.
int8_t PackHeight(float metres) { return (int8_t)(RoundToInt((double)metres * 65536.0) >> 14); }

int IsRouteObject(const PlacedObject& p) { return (p.RouteFlags & (PlacedObject::RouteStart | PlacedObject::RouteCheckpoint)) != 0; }

// The layout's objects stand at the end of the world's list.
int FirstAddedIndex(const World& w) { return w.ObjectCount - w.AddedObjectCount; }

// A layout object that is one of ours: a placed object past the world file's.
PlacedObject* AddedAt(World& w, int i) {
  // The index is not checked here, so callers keep i between 0 and AddedObjectCount - 1.
  WorldObject* o = w.Objects[FirstAddedIndex(w) + i];
  return o && o->GetType() == 4 ? static_cast<PlacedObject*>(o) : nullptr;
}

// The body a movable placed object is tested with: its hull from the
// duplicator's revolved profile when it has none of its own.
void FillProfileFromShape(PlacedObject& p) {
  // A profile already present is kept, so the hull is derived once for an object.
  if (p.Profile.PointCount > 0) return;
  const Duplicator* d = p.GetDuplicator();
  if (!d || d->Kind != 1 || !d->Shape || !d->Shape->Points) return;
  const ShapeProfile& s = *d->Shape;
  const int n = s.PointCount < BodyProfile::MaxPoints ? s.PointCount : BodyProfile::MaxPoints;
  if (n < 2) return;
  for (int i = 0; i < n; ++i) p.Profile.Points[i] = ProfilePoint{s.Points[2 * i], s.Points[2 * i + 1]};
  p.Profile.PointCount = n;
  p.Profile.EdgeCount = n - 1;
  // Neighbouring points are joined into an open line: 4 points give the edges 0-1, 1-2 and 2-3.
  for (int i = 0; i + 1 < n; ++i) p.Profile.Edges[i] = ProfileEdge{i, i + 1, 1, 0, 0};
  p.ProfileScale = std::isfinite(d->Scale) && d->Scale > 0 ? d->Scale : 1.0f;
  p.Density = d->Physics[3], p.Stiffness = d->Physics[0], p.Friction = d->Physics[1], p.Damping = d->Physics[2];
}

// A body for the test, quietly none when the object has no hull.
void BuildTestBody(PlacedObject& p) {
  FillProfileFromShape(p);
  if (p.Profile.PointCount > 0) PlacedObject::BuildPhysics(&p);
}

// Whether the new object meets a placed layout-kind object of the world
// (both bodies reach into each other).
int Intersects(World& w, PlacedObject& added) {
  int hit = 0;
  int ownBody = 0;
  for (int i = 0; i < w.ObjectCount && !hit; ++i) {
    WorldObject* o = w.Objects[i];
    // Objects absent from the current configuration or direction do not block a placement.
    if (!o || o->GetType() != 4 || !o->InConfig(w.ConfigIndex) || !o->InDirection(w.Reversed)) continue;
    PlacedObject& other = *static_cast<PlacedObject*>(o);
    const Duplicator* d = other.GetDuplicator();
    if (!d || !d->Flags[2]) continue;
    const int movable = d->Flags[1] != 0;
    if (!other.Body && !movable) continue;
    // Bounding spheres are compared first, so bodies are built only for close neighbours. The sum
    // is 64-bit so that two large radii cannot overflow.
    const int64_t reach = (int64_t)other.Radius + added.Radius;
    if (IntLength3(WrapSub(other.CentreX, added.CentreX), WrapSub(other.CentreY, added.CentreY),
                   WrapSub(other.CentreZ, added.CentreZ)) >= reach)
      continue;
    RigidBody* live = other.Body;
    if (movable) {
      // The live body is set aside, not freed, while a temporary one is built for the test.
      other.Body = nullptr;
      BuildTestBody(other);
    }
    if (other.Body) {
      // The new object's body is built at the first close neighbour and reused for later ones;
      // ownBody records that it must be freed at the end.
      if (!added.Body) {
        BuildTestBody(added);
        ownBody = added.Body != nullptr;
      }
      if (added.Body) hit = added.Body->TestBodyContact(other.Body) && other.Body->TestBodyContact(added.Body);
    }
    // FreePhysics is given the object, not the body, so it must run before the live pointer is put
    // back.
    if (movable) {
      PlacedObject::FreePhysics(&other);
      other.Body = live;
    }
  }
  if (ownBody) PlacedObject::FreePhysics(&added);
  return hit;
}

int AddCircle(const LayoutObject& record, const FixedVec& position, float heading) {
  if (LayoutCircleCount >= MaxLayoutCircles) return 0;
  const int radius = LayoutCircleRadius(record);
  for (int i = 0; i < LayoutCircleCount; ++i) {
    const LayoutObject& o = LayoutCircles[i].Record;
    // Record units are 1/16 m, so a shift by 12 gives 16.16. With radii 3 and 5 the centres must
    // be 8 m apart: a difference of 128 along one axis is accepted as touching, 127 is refused.
    const int32_t dx = (int32_t)((uint32_t)(int32_t)(o.X - record.X) << 12);
    const int32_t dy = (int32_t)((uint32_t)(int32_t)(o.Y - record.Y) << 12);
    if ((int64_t)IntLength2(dx, dy) < ((int64_t)(LayoutCircleRadius(o) + radius) << 16)) return 0;
  }
  if (!IsRestrictedArea(record)) {
    int same = 0;
    for (int i = 0; i < LayoutCircleCount; ++i)
      if (!IsRestrictedArea(LayoutCircles[i].Record) && LayoutCircles[i].Record.Heading == record.Heading) same = 1;
    // For a route checker Heading is its place in the route. Inserting at a taken place moves that
    // checker and the later ones up: 0, 1, 2 with a new 1 become 0, 2, 3 and the new 1. A free
    // place moves nothing.
    if (same)
      for (int i = 0; i < LayoutCircleCount; ++i) {
        LayoutObject& o = LayoutCircles[i].Record;
        if (!IsRestrictedArea(o) && o.Heading >= record.Heading) ++o.Heading;
      }
  }
  LayoutCircle& c = LayoutCircles[LayoutCircleCount++];
  c.Record = record;
  c.Transform = IdentityFixedTransform;
  c.Transform.Translation = position;
  if (IsRestrictedArea(record)) {
    // Radians to 65536ths of a turn: -Pi / 2 gives -16383, which the 16-bit cast turns into 49153.
    // Route checkers keep the identity matrix, as their Heading is no angle.
    const int32_t turn = (int32_t)(heading * 10430.0f);
    FixedRotationZ(c.Transform.Matrix, (uint32_t)(uint16_t)turn);
  }
  return 1;
}

int RemoveCircle(const LayoutObject& record) {
  for (int i = 0; i < LayoutCircleCount; ++i) {
    // All eight bytes must match, so a checker's record has to carry its present route index, not
    // the one it had before a renumbering.
    if (std::memcmp(&LayoutCircles[i].Record, &record, sizeof record)) continue;
    // Copied first, because closing the gap overwrites this slot and the renumbering still needs
    // the old index.
    const LayoutObject gone = LayoutCircles[i].Record;
    for (int j = i; j + 1 < LayoutCircleCount; ++j) LayoutCircles[j] = LayoutCircles[j + 1];
    LayoutCircles[--LayoutCircleCount] = LayoutCircle{};
    if (!IsRestrictedArea(gone))
      for (int j = 0; j < LayoutCircleCount; ++j) {
        LayoutObject& o = LayoutCircles[j].Record;
        // Closes the gap in the route: removing 1 from 0, 1, 2, 3 leaves 0, 1, 2.
        if (!IsRestrictedArea(o) && o.Heading > gone.Heading) --o.Heading;
      }
    return 1;
  }
  return 0;
}

}  // namespace

void PackLayoutObject(LayoutObject* out, const PlacedObject& p) {
  // Positions keep 1/16 m and the low 16 bits, which covers -2048 m up to just under 2048 m.
  out->X = (int16_t)(uint16_t)((uint32_t)(p.X >> 12) & 0xFFFF);
  out->Y = (int16_t)(uint16_t)((uint32_t)(p.Y >> 12) & 0xFFFF);
  out->Z = PackHeight(p.Height);
  if (IsRouteObject(p)) {
    // Half width 6 with checkpoint 2 gives 0x80 + 24 + 2 = 0x9A. The top bit keeps Flags non-zero
    // even for a start position, and AddLayoutObject tells route objects from plain ones by that.
    out->Flags = (uint8_t)(0x80 + (p.HalfWidth & 15) * 4 + (p.CheckpointNumber & 3));
    out->Index = 0;
  } else {
    out->Flags = 0;
    out->Index = (uint8_t)p.DuplicatorIndex;
  }
  out->Heading = PackHeading(p.HeadingRadians);
}

int UnpackLayoutObject(const LayoutObject& r, FixedVec* position, float* height, float* heading, float* tiltX,
                       float* tiltY) {
  FixedVec p{(int32_t)((uint32_t)(int32_t)r.X << 12), (int32_t)((uint32_t)(int32_t)r.Y << 12),
             (int32_t)((uint32_t)(int32_t)r.Z << 14)};
  const float h = UnpackHeading(r.Heading);
  *heading = h;
  // In these modes the stored height is used as it is, with no tilt and no ground trace, so
  // unpacking cannot fail.
  if (DedicatedMode == 2 || DedicatedMode == 3) {
    *position = p;
    *height = (float)(p.z / 65536.0);
    *tiltX = *tiltY = 0;
    return 1;
  }
  HitBlock hit{};
  const FixedVec start{p.x, p.y, WrapSub(p.z, 4 * 65536)};
  if (!TraceTrackRay(start, FixedVec{0, 0, -6 * 65536}, hit)) {
    hit = HitBlock{};
    // When both traces miss, only the heading has been written; the other outputs must not be used
    // after a 0.
    if (!TraceTrackRay(start, FixedVec{0, 0, -10 * 65536}, hit)) return 0;
  }
  p.z = hit.HitPosition.z;
  *position = p;
  *height = (float)(p.z / 65536.0);
  const float nx = hit.HitNormal.x, ny = hit.HitNormal.y;
  // The ground normal is turned into the object's frame: a is its part across the heading, b its
  // part along it. Level ground gives 0 for both tilts. The clamp keeps rounding from pushing asin
  // out of its range.
  const float a = nx * std::cos(h) + ny * std::sin(h), b = -nx * std::sin(h) + ny * std::cos(h);
  *tiltX = std::asin(std::fmax(-1.0f, std::fmin(1.0f, -b)));
  *tiltY = std::asin(std::fmax(-1.0f, std::fmin(1.0f, a)));
  return 1;
}

int GetLayoutMarkerPosition(const LayoutObject& record, FixedVec* position, float* heading) {
  float height, tx, ty;
  if (!UnpackLayoutObject(record, position, &height, heading, &tx, &ty)) return 0;
  position->z = RoundToInt((double)height * 65536.0 + 8192.0);
  return 1;
}

int AddLayoutObject(const LayoutObject& record, int checkIntersections, int updateRoute, int* movableAdded,
                    int* startAdded) {
  World* w = CurrentWorld;
  if (!w || !w->Objects) return 0;
  FixedVec position;
  float height, heading, tiltX, tiltY;
  if (!UnpackLayoutObject(record, &position, &height, &heading, &tiltX, &tiltY)) return 0;
  // Route records carry Index 0, so they pass in any world with at least one duplicator. Circles
  // leave here and do not count towards the object limits below.
  if (record.Index >= w->DuplicatorCount) {
    if (record.Index != 255) return 0;
    return AddCircle(record, position, heading);
  }
  if (w->AddedObjectCount >= MaxLayoutObjects || w->ObjectCount >= World::MaxObjects) return 0;
  int movable = 0;
  if (record.Flags == 0) {
    const Duplicator& d = w->Duplicators[record.Index];
    if (!d.Flags[2]) return 0;
    movable = d.Flags[1] != 0;
  }
  PlacedObject* p = new PlacedObject(w->LightSchemeCount);
  p->X = position.x, p->Y = position.y;
  p->PlacedZ = position.z;
  p->Height = height;
  p->HeadingRadians = heading;
  p->Heading = (uint16_t)RoundToInt(heading * 10430.378);
  p->Pitch = tiltX, p->Roll = tiltY;
  int start = 0;
  if (record.Flags) {
    p->CheckpointNumber = record.Flags & 3;
    p->HalfWidth = (record.Flags >> 2) & 15;
    p->DuplicatorIndex = -1;
    // A half width of 0 marks the start position; anything wider is a gate, with number 0 for the
    // finish.
    p->RouteFlags = p->HalfWidth > 0 ? PlacedObject::RouteCheckpoint : PlacedObject::RouteStart;
    start = p->HalfWidth == 0;
    // A layout holds one object of each route kind. The new one is not in the list yet, so it
    // cannot find itself, and it is still ours to delete.
    if (FindLayoutObjectOfKind(GetLayoutObjectKind(p))) {
      delete p;
      return 0;
    }
  } else {
    p->DuplicatorIndex = record.Index;
  }
  // Comes after the placement fields are set and before Intersects, which reads the object's
  // centre and radius.
  p->Prepare();
  if (checkIntersections && record.Flags == 0 && Intersects(*w, *p)) {
    AddMessage("Can't add... intersecting object", &LightBlue, -1);
    delete p;
    return 0;
  }
  // Appending keeps the layout's objects together at the end of the list, and from here the
  // world's list holds the object.
  const int index = w->ObjectCount++;
  w->Objects[index] = p;
  ++w->AddedObjectCount;
  // These flags are set but never cleared, so a caller can zero them once and pass them through a
  // whole run of records.
  if (movable && movableAdded) *movableAdded = 1;
  if (start && startAdded) *startAdded = 1;
  if (record.Flags && updateRoute) CheckLayoutRoute(OnlineMode != 2);
  return 1;
}

int RemoveLayoutObject(const LayoutObject& record) {
  World* w = CurrentWorld;
  if (!w || !w->Objects) return 0;
  if (record.Index == 255) return RemoveCircle(record);
  int removed = 0;
  // Runs backwards so that a deletion does not shift the entries still to be checked.
  for (int i = w->AddedObjectCount - 1; i >= 0; --i) {
    PlacedObject* p = AddedAt(*w, i);
    if (!p) continue;
    LayoutObject packed;
    // Z is packed from the ground height found when the object was added, so the record to remove
    // should come from PackLayoutObject; a stored Z may differ.
    PackLayoutObject(&packed, *p);
    if (std::memcmp(&packed, &record, sizeof record)) continue;
    // Emptied before the object goes, so that the list keeps no hold on it. The race cars are put
    // back once, after the loop.
    if (CurrentPhysicsList) CurrentPhysicsList->Clear();
    w->DeleteObject(FirstAddedIndex(*w) + i);
    --w->AddedObjectCount;
    removed = 1;
  }
  if (removed && CurrentPhysicsList) CurrentPhysicsList->AddRaceCars();
  return removed;
}

void ClearLayoutObjects() {
  if (World* w = CurrentWorld) w->RemoveAddedObjects();
  LayoutCircleCount = 0;
  for (LayoutCircle& c : LayoutCircles) c = LayoutCircle{};
}

int GetLayoutObjectKind(const WorldObject* object) {
  if (!object || const_cast<WorldObject*>(object)->GetType() != 4) return 0;
  const PlacedObject& p = *static_cast<const PlacedObject*>(object);
  if (p.RouteFlags & PlacedObject::RouteStart) return 1;
  if (p.RouteFlags & PlacedObject::RouteCheckpoint) return 2 + (p.CheckpointNumber & 3);
  return 0;
}

int FindLayoutObjectOfKind(int kind) {
  World* w = CurrentWorld;
  if (!w || !w->Objects) return 0;
  for (int i = 0; i < w->AddedObjectCount; ++i)
    if (GetLayoutObjectKind(AddedAt(*w, i)) == kind) return 1;
  return 0;
}

int LayoutHasStartPosition() { return FindLayoutObjectOfKind(LayoutKindStart); }

int CountRouteCheckers() {
  int n = 0;
  for (int i = 0; i < LayoutCircleCount; ++i) n += !IsRestrictedArea(LayoutCircles[i].Record);
  return n;
}

PlacedObject* GetAddedObject(int i) {
  World* w = CurrentWorld;
  if (!w || !w->Objects || i < 0 || i >= w->AddedObjectCount) return nullptr;
  return AddedAt(*w, i);
}

int CountLayoutRecords() { return (CurrentWorld ? CurrentWorld->AddedObjectCount : 0) + LayoutCircleCount; }

const char* DuplicatorName(const Duplicator& d) {
  if (d.Kind == 1 && d.Shape) return d.Shape->ProfileName;
  return "";
}

int LayoutCategoryOf(const Duplicator& d) {
  if (!d.Flags[2]) return -1;
  const char* name = DuplicatorName(d);
  static const char* const prefixes[] = {"chalk", "cone", "tyre"};
  // Only the beginning counts and case is ignored, so a name such as "Cone2" falls in category 1.
  for (int i = 0; i < 3; ++i)
    if (!strncasecmp(name, prefixes[i], strlen(prefixes[i]))) return i;
  return 3;
}
