// The pieces of the world on small records made in memory: surface
// contacts, start grids and places, path post-processing and reversal, the
// object factory, materials, map squares, camera zones and path information.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/binary_file.h"
#include "physics/rigid_body.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "content_builder.h"
#include "venue_builder.h"
#include "world/placed_object.h"
#include "world/start_grid.h"
#include "world/strip_object.h"
#include "world/surface_object.h"
#include "world/track_table.h"
#include "graphics/view.h"
#include "world/scenery_objects.h"
#include "world/track_materials.h"
#include "world/world.h"

namespace {

// Metres to 16.16 fixed point, rounded to the nearest unit: M(0.5) is 32768 and M(0.01) is 655.
// Values from about 32768 m up do not fit the result.
int32_t M(double metres) { return (int32_t)std::lround(metres * 65536.0); }

// What the loader does after reading: strips named, everything prepared,
// the configuration's objects and squares built.
void Settle(World& w) {
  // Surfaces, type 9, hold the numbers of their two strips. The pointers are filled in from them
  // before PrepareObjects runs, as the loader would have done.
  for (int i = 0; i < w.ObjectCount; ++i)
    if (w.Objects[i]->GetType() == 9) {
      SurfaceObject* s = static_cast<SurfaceObject*>(w.Objects[i]);
      s->Start = static_cast<StripObject*>(w.Objects[s->StartIndex]);
      s->End = static_cast<StripObject*>(w.Objects[s->EndIndex]);
    }
  // Checkpoints and the object lists depend on the selected configuration, so it is set before
  // they are built.
  w.ConfigIndex = 1;
  // TraceTrackRay and other free functions take no world and work on this global. A caller whose
  // world goes out of scope has to clear it first.
  CurrentWorld = &w;
  w.CountCheckpoints();
  w.PrepareObjects(1);
  w.BuildConfigObjects();
  w.BuildMapSquares();
}

// A settled square patch of road, 40 m on a side by default. The destructor clears CurrentWorld so
// that the global does not outlive the world it points to.
struct PatchWorld {
  World w;
  explicit PatchWorld(double half = 20) {
    BuildRoadPatchWorld(-half, half, -half, half, &w);
    Settle(w);
  }
  ~PatchWorld() { CurrentWorld = nullptr; }
  // Object 2 is the patch's surface, after its two strips.
  SurfaceObject* Surface(int i = 2) { return static_cast<SurfaceObject*>(w.Objects[i]); }
};

// Tests the vertical segment that ends at the given point and starts one vector before it. With
// words given, the three integers are the state a wheel carries between contacts: the last kind,
// the weight of the old bump and the bump itself. Without them the call acts as a ray.
HitBlock Contact(SurfaceObject* s, double x, double y, double z, double vz, int32_t* words = nullptr) {
  HitBlock hit{};
  s->Collide(FixedVec{M(x), M(y), M(z)}, FixedVec{0, 0, M(vz)}, hit, nullptr, words, words ? words + 1 : nullptr,
             words ? words + 2 : nullptr);
  return hit;
}

TEST(SurfaceContact, ASegmentThroughTheRoadMeetsItWhereItCrosses) {
  PatchWorld p;
  struct Case {
    double x, y, z, vz;  // P and the vector's height; the segment runs from P - v to P
    bool hit;
    double fraction;
  } cases[] = {
      {3, 4, -2, -4, true, 0.5},     // 2 m above to 2 m below
      {3, 4, -1, -4, true, 0.25},    // 3 m above to 1 m below
      {3, 4, 2, -4, false, 0},       // wholly above
      {3, 4, -6, -4, false, 0},      // wholly below
      {3, 4, -2, 4, false, 0},       // coming up from below
      {20.0, 0, -2, -4, true, 0.5},  // on the edge line
      {20.02, 0, -2, -4, false, 0},  // 2 cm outside the edge
      {0, -20.02, -2, -4, false, 0}, // 2 cm before the start strip
  };
  // Best is the fraction measured back from the segment's end. From 3 m above to 1 m below, the
  // road is 1 m from the end of a 4 m segment, which gives 0.25.
  for (const Case& c : cases) {
    const HitBlock hit = Contact(p.Surface(), c.x, c.y, c.z, c.vz);
    EXPECT_EQ(hit.TouchedSurface != nullptr, c.hit) << c.x << " " << c.z;
    // A miss leaves TouchedSurface null, so the checks below must not run for it.
    if (!c.hit) continue;
    EXPECT_NEAR(hit.Best / 65536.0, c.fraction, 1e-4);
    EXPECT_EQ(hit.HitPosition.z, 0);
    EXPECT_EQ(hit.TouchedSurface->Kind, 0);
    EXPECT_NEAR(hit.HitNormal.z, 1.0f, 1e-6f);
  }
}

TEST(SurfaceContact, OfStackedPatchesTheOneMetFirstIsKept) {
  World w;
  BuildRoadPatchWorld(-20, 20, -20, 20, &w);
  // A second patch 0.5 m higher over the first, of grass.
  for (int k = 0; k < 2; ++k) {
    // The new strips become objects 3 and 4: copies of strips 0 and 1 with their points raised by
    // half a metre. The surface built on them is object 5.
    StripObject* s = new StripObject();
    StripObject* from = static_cast<StripObject*>(w.Objects[k]);
    s->X = from->X, s->Y = from->Y, s->PointCount = 2;
    s->Points = new StripPoint[2]();
    for (int i = 0; i < 2; ++i) s->Points[i] = from->Points[i], s->Points[i].Height = M(0.5);
    w.Objects[w.ObjectCount++] = s;
  }
  SurfaceObject* upper = new SurfaceObject();
  const SurfaceObject* lower = static_cast<SurfaceObject*>(w.Objects[2]);
  upper->Flags = 1, upper->StartIndex = 3, upper->EndIndex = 4, upper->CurveCount = 2, upper->LinkCount = 1;
  upper->Curves = new SurfaceCurve[2]();
  memcpy(upper->Curves, lower->Curves, sizeof(SurfaceCurve) * 2);
  // One link of grass between curves 0 and 1, so the kind of the touched surface tells which patch
  // was met.
  upper->Links = new SurfaceLink[1]{SurfaceLink{0, 1, VmGrass, 1, {0, 0}}};
  w.Objects[w.ObjectCount++] = upper;
  Settle(w);
  // Both patches are tried in either order against one shared hit. The segment falls from 2 m to
  // -2 m and meets the upper patch at 2.5 of 4 m from its end, 0.625, against 0.5 for the lower.
  // The larger fraction is the earlier contact and must survive.
  for (int order = 0; order < 2; ++order) {
    HitBlock hit{};
    const FixedVec end{M(1), M(1), M(-2)}, v{0, 0, M(-4)};
    WorldObject* first = order ? w.Objects[5] : w.Objects[2];
    WorldObject* second = order ? w.Objects[2] : w.Objects[5];
    first->Collide(end, v, hit, nullptr, nullptr, nullptr, nullptr);
    second->Collide(end, v, hit, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(hit.TouchedSurface->Kind, VenueMaterialKinds[VmGrass]) << order;
    EXPECT_EQ(hit.HitPosition.z, M(0.5));
  }
  CurrentWorld = nullptr;
}

TEST(SurfaceContact, AWheelFeelsTheMaterialsBumpsAndARayDoesNot) {
  PatchWorld p;
  TrackMaterial& road = p.w.Materials.Items[VmRoad];
  road.BumpAmplitude = M(0.01);
  road.SurfaceWord = 0 | (1 << 8) | (1 << 16);  // a triangle wave of 2 m
  int32_t words[3]{};
  // Both start beyond the possible heights on the wrong side, so the first sample replaces them.
  double low = 1, high = -1;
  // Ten waves of 2 m sampled every 10 cm, which comes close enough to the peaks for the 2 mm
  // tolerance below.
  for (double y = -10; y < 10; y += 0.1) {
    words[1] = 0;  // rolled on: the last bump has faded
    const HitBlock hit = Contact(p.Surface(), 0, y, -2, -4, words);
    low = std::fmin(low, hit.HitPosition.z / 65536.0), high = std::fmax(high, hit.HitPosition.z / 65536.0);
    // The road's kind is 0 but is remembered as 1.
    EXPECT_EQ(words[0], 1);
  }
  EXPECT_NEAR(low, -0.01, 0.002);
  EXPECT_NEAR(high, 0.01, 0.002);
  // Without the state words the height is exactly 0, although the bump at this place is not.
  EXPECT_EQ(Contact(p.Surface(), 0, 0.3, -2, -4).HitPosition.z, 0);
  // Another kind starts at full weight: the stored bump holds until it fades.
  words[0] = 2;
  const int32_t before = words[2];
  Contact(p.Surface(), 0, 0.7, -2, -4, words);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[1], 65536);
  // At full weight the new place's own bump has no share yet: the height returned is the stored
  // one, even 1.6 m further on.
  const HitBlock held = Contact(p.Surface(), 0, 2.3, -2, -4, words);
  EXPECT_EQ(held.HitPosition.z, words[2]);
  (void)before;
}

// Runs CountCheckpoints without the rest of Settle, since it needs just the surfaces and the
// selected configuration. For {1, 5, 2} the 5 is out of range and the 2 belongs to another
// configuration, which leaves 1.
TEST(Checkpoints, TheHighestNumberUpToFourCounts) {
  struct Case {
    int numbers[3];
    int count;
  } cases[] = {{{0, 0, 0}, 0}, {{1, 3, 2}, 3}, {{1, 5, 2}, 1}, {{4, 0, 0}, 4}, {{0, 0, 3}, 0}};
  for (const Case& c : cases) {
    World w;
    BuildRoadPatchWorld(-20, 20, -20, 20, &w);
    // Two more surfaces on the same two strips, so objects 2, 3 and 4 carry the three numbers.
    for (int k = 0; k < 2; ++k) {
      SurfaceObject* s = new SurfaceObject();
      s->StartIndex = 0, s->EndIndex = 1;
      w.Objects[w.ObjectCount++] = s;
    }
    for (int k = 0; k < 3; ++k) static_cast<SurfaceObject*>(w.Objects[2 + k])->Checkpoint = (uint8_t)c.numbers[k];
    static_cast<SurfaceObject*>(w.Objects[4])->ConfigMask = 0x0004;  // another configuration's
    w.ConfigIndex = 1;
    w.CountCheckpoints();
    // The third surface belongs to configuration 2 only; numbers above 4 time nothing.
    EXPECT_EQ(w.CheckpointCount, c.count);
  }
}

// Two columns stand 10 m apart, and rows are 16 m apart. The second column is set back by half a
// row: slot 1 is 8 m behind the front, slot 2 starts the next row at 16 m. Flag 1 begins on the
// other side.
TEST(StartGrids, SlotsStandBehindTheFrontInColumns) {
  struct Case {
    int flags, columns, slot;
    double lateral, back, heading;
  } cases[] = {
      {0, 2, 0, -5, 0, 0}, {1, 2, 0, 5, 0, 0},   {0, 2, 1, 5, 8, 0},
      {0, 2, 2, -5, 16, 0}, {0, 1, 3, 0, 48, 0}, {0, 0, 2, 0, 32, 0},  // no columns read as one
  };
  for (const Case& c : cases) {
    StartGrid g;
    g.X = M(10), g.Y = M(20), g.Flags = c.flags, g.Columns = (uint8_t)(c.columns ? c.columns : 1);
    // Prepare has to run before slots are asked for, and after the grid's fields are set.
    g.Prepare();
    FixedVec p;
    float heading;
    g.GetSlotPosition(c.slot, &p, &heading);
    // Heading 0 faces +y; lateral is +x.
    EXPECT_NEAR(p.x / 65536.0, 10 + c.lateral, 1e-3) << c.slot;
    EXPECT_NEAR(p.y / 65536.0, 20 - c.back, 1e-3) << c.slot;
    EXPECT_EQ(heading, 0.0f);
  }
  // A curved grid bends after its straight rows and keeps slots on the curve.
  StartGrid g;
  // Flag 2 makes the grid curved: rows 0 and 1 are straight and the remaining four follow the
  // curve. With one column, the slot number is the row number.
  g.Flags = 2, g.Rows = 6, g.StraightRows = 2, g.Columns = 1;
  g.CurveEndX = M(-40), g.CurveEndY = M(-60), g.CurveEndHeading = (float)(M_PI / 2);
  g.Prepare();
  FixedVec p;
  float heading;
  // Still in the straight part, one row of 16 m behind the front.
  g.GetSlotPosition(1, &p, &heading);
  EXPECT_NEAR(p.y / 65536.0, -16, 1e-3);
  g.GetSlotPosition(2, &p, &heading);
  EXPECT_NEAR(p.y / 65536.0, -32, 0.01);  // the curve's start
  EXPECT_NEAR(heading, 0.0f, 1e-3f);
  // The last row, well into the curve, is both turned and moved sideways.
  g.GetSlotPosition(5, &p, &heading);
  EXPECT_GT(heading, 0.1f);  // turning towards the end's heading
  EXPECT_LT(p.x / 65536.0, -1.0);
}

TEST(StartPlaces, TheCountIsTheRunFromOneAndTheFirstOfANumberWins) {
  struct Case {
    std::vector<int> markers;
    int count;
  } cases[] = {{{}, 1}, {{1, 2, 5}, 2}, {{2, 3}, 1}, {{1, 2, 3}, 3}, {{1, 5, 5, 2}, 2}};
  // The count stops at the first missing number, so {1, 2, 5} gives 2 and {2, 3} gives the minimum
  // of one, as does a world without markers.
  for (const Case& c : cases) {
    World w;
    BuildRoadPatchWorld(-20, 20, -20, 20, &w);
    for (size_t k = 0; k < c.markers.size(); ++k) {
      PlacedObject* m = new PlacedObject();
      m->PlacedFlags = PlacedObject::Marker, m->MarkerIndex = (uint8_t)c.markers[k];
      // Position and heading both repeat the loop index, so a result shows which marker it came
      // from.
      m->X = M((double)k), m->HeadingRadians = (float)k;
      w.Objects[w.ObjectCount++] = m;
    }
    Settle(w);
    EXPECT_EQ(w.GetStartCount(), c.count);
    // Selects the {1, 5, 5, 2} case, the single one with four markers. Places are asked for from
    // zero, so 4 means number 5, which the markers at 1 m and 2 m both carry.
    if (c.markers.size() == 4) {
      FixedVec p;
      float heading;
      w.GetStartPosition(&p, &heading, 4);  // number 5: the first object
      EXPECT_EQ(p.x, M(1));
      EXPECT_EQ(heading, 1.0f);
      // No marker has number 7. The answer falls back to x 0, which is also where marker 1 stands.
      w.GetStartPosition(&p, &heading, 6);
      EXPECT_EQ(p.x, 0);
    }
    CurrentWorld = nullptr;
  }
  // A grid of 3 x 12 gives 24 places.
  World w;
  BuildRoadPatchWorld(-20, 20, -20, 20, &w);
  StartGrid* g = new StartGrid();
  // The grid has 36 slots, so the count below is not simply rows times columns.
  g->Columns = 3, g->Rows = 12;
  w.Objects[w.ObjectCount++] = g;
  Settle(w);
  EXPECT_EQ(w.GetStartCount(), 24);
  CurrentWorld = nullptr;
}

// The wider limits are pulled in towards the narrower neighbours, not the other way round. Node 1
// goes from -6 to -3.799, one thousandth less than a full step from -3, so the difference stays
// strictly below 0.8.
TEST(TrackPathNodes, OuterLimitsChangeByLessThanTheStep) {
  PathNode nodes[4];
  const float left[4] = {-3, -6, -6, -3}, right[4] = {3, 3, 9, 3};
  for (int i = 0; i < 4; ++i) nodes[i].LeftOuter = left[i], nodes[i].RightOuter = right[i];
  PostProcessPathNodes(nodes, 4, 0.8f);
  EXPECT_FLOAT_EQ(nodes[0].LeftOuter, -3.0f);
  EXPECT_NEAR(nodes[1].LeftOuter, -3.799f, 1e-5);
  for (int i = 0; i < 4; ++i) {
    const PathNode& a = nodes[i];
    // The index wraps, so the step from the last node to the first is held to the same limit.
    const PathNode& b = nodes[(i + 1) % 4];
    EXPECT_LT(std::fabs(a.LeftOuter - b.LeftOuter), 0.8f);
    EXPECT_LT(std::fabs(a.RightOuter - b.RightOuter), 0.8f);
  }
}

// The new first node is the old node 2, whose limits were -4 and 5. Turned round, the sides swap
// and change sign, giving -5 and 4; the outer limits -5 and 6 become -6 and 5. Direction and line
// offset change sign.
TEST(TrackPathNodes, ReversingTurnsNodesSidesAndEchoRows) {
  TrackPath path;
  path.NodeCount = 3;
  path.Nodes = new PathNode[3];
  for (int i = 0; i < 3; ++i) {
    PathNode& n = path.Nodes[i];
    n.Position = FixedVec{M(i), 0, 0};
    n.Direction = Vec3{1, 0, 0};
    n.LeftLimit = -2.0f - i, n.RightLimit = 5, n.LeftOuter = -3.0f - i, n.RightOuter = 6, n.LineOffset = 1.5f;
    // The 128 bytes are eight rows of 16. Adding the node number shows which node a byte came
    // from, and the largest value, 129, does not wrap.
    for (int b = 0; b < 128; ++b) n.Echo[b] = (uint8_t)(b + i);
  }
  ReversePath(&path);
  const PathNode& first = path.Nodes[0];
  EXPECT_EQ(first.Position.x, M(2));
  EXPECT_EQ(first.Direction.x, -1.0f);
  EXPECT_EQ(first.LeftLimit, -5.0f);
  EXPECT_EQ(first.RightLimit, 4.0f);
  EXPECT_EQ(first.LeftOuter, -6.0f);
  EXPECT_EQ(first.RightOuter, 5.0f);
  EXPECT_EQ(first.LineOffset, -1.5f);
  // Row 0 is the old row 7 with its halves swapped.
  EXPECT_EQ(first.Echo[0], 7 * 16 + 8 + 2);
  EXPECT_EQ(first.Echo[8], 7 * 16 + 2);
  FreePath(&path);
}

// The head is the type, a direction byte and a 16-bit mask with its low byte first. Bit 0x80 of
// the direction byte says that four more bytes follow, the first of them the radius; it is not
// part of the direction, so 0x83 gives 3.
TEST(ObjectFactory, TheRecordHeadGivesTheClassAndItsMembership) {
  struct Case {
    std::vector<uint8_t> head;
    int type;  // 0: refused
    int direction, radius;
    uint16_t mask;
  } cases[] = {
      {{4, 0x83, 0xFF, 0xFF, 7, 1, 2, 3}, 4, 3, 7, 0xFFFF},
      {{4, 0x02, 0x02, 0x00}, 4, 2, 0, 0x0002},
      {{15, 0x01, 0x06, 0x00}, 15, 1, 0, 0x0006},
      {{12, 0x03, 0xFF, 0xFF}, 0, 0, 0, 0},
      {{3, 0x03, 0xFF, 0xFF}, 0, 0, 0, 0},
      {{16, 0x03, 0xFF, 0xFF}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The length is passed because the head contains a zero byte, which would otherwise end the
    // string. Its last byte, 0xFA, is version 250, the same number that is handed to the factory.
    std::string image("ZNWORL\0\xFA", 8);
    image.append((const char*)c.head.data(), c.head.size());
    image.append(std::string(64, '\0'));  // x, y and a body of zeros
    BinaryFile f;
    int reserved, version;
    f.OpenMemory(image.data(), (int)image.size(), &reserved, &version);
    WorldObject* o = CreateWorldObject(f, 250, 0);
    EXPECT_EQ(o ? o->GetType() : 0, c.type);
    // Types 3, 12 and 16 make no object, so there is nothing further to read from.
    if (!o) continue;
    EXPECT_EQ(o->DirectionMask, c.direction);
    EXPECT_EQ(o->RadiusByte, c.radius);
    EXPECT_EQ(o->ConfigMask, c.mask);
    // The configuration number is the bit number: 0x0006 holds configurations 1 and 2.
    EXPECT_EQ(o->InConfig(1), (c.mask & 2) != 0);
    delete o;
  }
  // A surface has no position: its body follows the mask.
  std::string image("ZNWORL\0\xFA", 8);
  const uint8_t head[] = {9, 0x03, 0x02, 0x00};
  image.append((const char*)head, 4);
  // Nine integers and twelve zero bytes make a body of 48 bytes. The reader must end exactly at
  // the end of the image, since a factory that read too much or too little would misplace the
  // records that follow in a real file.
  int32_t body[] = {1, 1, 0, 1, 1, 0, 0, 0, 0};
  image.append((const char*)body, sizeof body);
  image.append(std::string(12, '\0'));
  BinaryFile f;
  int reserved, version;
  f.OpenMemory(image.data(), (int)image.size(), &reserved, &version);
  WorldObject* o = CreateWorldObject(f, 250, 0);
  ASSERT_TRUE(o);
  EXPECT_EQ(static_cast<SurfaceObject*>(o)->EndIndex, 1);
  EXPECT_EQ(static_cast<SurfaceObject*>(o)->StartIndex, 0);
  EXPECT_EQ(f.ReadPtr, f.ReadEnd);
  delete o;
}

TEST(Materials, PatternColoursAverageTheCellsAndEmptyPatternsAreBlack) {
  PatchWorld p;
  MaterialList& list = p.w.Materials;
  list.ComputeVertexColours();
  // One column of a one-colour palette: two indexes give the colour, one
  // half of it.
  EXPECT_EQ(list.Items[VmRoad].PatternColour.R, 90);
  // Index 255 names no palette colour and counts as black, so the average of 90 and 0 is 45.
  list.Items[VmRoad].Cells[1] = 255;
  list.ComputeVertexColours();
  EXPECT_EQ(list.Items[VmRoad].PatternColour.R, 45);
  list.Items[VmRoad].Cells[0] = 255;
  // A pattern with no rows has no cells to average and comes out black, without a division by
  // zero.
  list.Items[VmGrass].PatternRows = 0;
  list.ComputeVertexColours();
  for (int i : {(int)VmRoad, (int)VmGrass}) {
    // OR of the three channels is zero just when all of them are.
    EXPECT_EQ(list.Items[i].PatternColour.R | list.Items[i].PatternColour.G | list.Items[i].PatternColour.B, 0);
    EXPECT_EQ(list.Items[i].LitColour.R | list.Items[i].LitColour.G | list.Items[i].LitColour.B, 0);
  }
}

TEST(MapSquares, CellsAreTenMetresAtLeastAndRaysOutsideFindNothing) {
  PatchWorld p(20);
  // The patch is 40 m wide, which over 16 squares would be 2.5 m each, so the minimum of 10 m
  // applies.
  EXPECT_EQ(p.w.GridCellSize, 10 * 65536);
  EXPECT_EQ(p.w.GridCellDepth, 10 * 65536);
  HitBlock hit{};
  // The segment runs from start - vector to start: ground at 0 lies at its end.
  EXPECT_FALSE(TraceTrackRay(FixedVec{M(5), M(5), 0}, FixedVec{0, 0, M(-50)}, hit));
  // One metre lower the segment runs from 49 m down to -1 m and crosses the road.
  EXPECT_TRUE(TraceTrackRay(FixedVec{M(5), M(5), M(-1)}, FixedVec{0, 0, M(-50)}, hit));
  // The division starts at the box's corner: its lower edge is inside.
  EXPECT_FALSE(TraceTrackRay(FixedVec{M(-20.5), M(5), M(-1)}, FixedVec{0, 0, M(-50)}, hit));
  // Far outside the divided area there is no square to look in, and the ray finds nothing.
  EXPECT_FALSE(TraceTrackRay(FixedVec{M(500), M(5), M(-1)}, FixedVec{0, 0, M(-50)}, hit));
  // A ray on the patch's box edge does not test it.
  EXPECT_FALSE(TraceTrackRay(FixedVec{p.Surface()->MinX, M(5), M(-1)}, FixedVec{0, 0, M(-50)}, hit));
  // Ground below needs a session.
  EXPECT_EQ(GetGroundBelow(M(5), M(5), M(1), 0), 0);
}

// Squares are numbered row by row, sixteen to a row, so 1 * 16 + 2 is the third square of the
// second row. A radius byte of 200 reaches about 2 m: at 21.5 m the post also touches the square
// that ends at 20 m, at 22.5 m it does not.
TEST(MapSquares, AnObjectWithARadiusByteIsListedInEverySquareItComesNear) {
  PatchWorld p(40);
  ASSERT_EQ(p.w.GridCellSize, 10 * 65536);
  const struct {
    double x, y;  // metres from the division's corner
    int radius;   // about a centimetre a unit
    std::vector<int> squares;
  } cases[] = {
      {25, 15, 200, {1 * 16 + 2}},
      {21.5, 15, 200, {1 * 16 + 1, 1 * 16 + 2}},        // 2 m reach over the line at 20 m
      {18.5, 21.5, 200, {16 + 1, 16 + 2, 32 + 1, 32 + 2}},  // near a corner: four squares
      {22.5, 15, 200, {1 * 16 + 2}},                    // 2.5 m from the line: out of reach
      {21.5, 15, 100, {1 * 16 + 2}},                    // 1.5 m from it, reaching 1 m
      {21.5, 15, 0, {}},                                 // no radius byte: in no square
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y + c.radius * 1e6);
    PlacedObject* post = new PlacedObject();
    // Measured from the corner of the division and not from the world's origin, so the distances
    // to the square lines are those of the table.
    post->X = p.w.GridOriginX + M(c.x), post->Y = p.w.GridOriginY + M(c.y);
    post->RadiusByte = (uint8_t)c.radius;
    p.w.Objects[p.w.ObjectCount++] = post;
    // The squares are built anew for each case, after the post is in the object list.
    p.w.BuildMapSquares();
    std::vector<int> listed;
    // The squares are scanned in rising order, which is the order the expected lists must have.
    for (int i = 0; i < World::GridSize * World::GridSize; ++i) {
      const CollisionCell& cell = p.w.CollisionGrid[i];
      for (int k = 0; k < cell.RadiusCount; ++k)
        if (cell.RadiusObjects[k] == post) listed.push_back(i);
      // The solids stay as they were: the road patch's surface.
      for (int k = 0; k < cell.SolidCount; ++k) EXPECT_TRUE(cell.Solids[k]->IsSolid());
    }
    EXPECT_EQ(listed, c.squares);
    // Takes the post out again, so the next case starts from the bare patch.
    p.w.DeleteObject(p.w.ObjectCount - 1);
  }
}

TEST(CameraZones, TheHighestTriangleHoldingThePointWins) {
  // Two triangles overlap: a large one with camera 7 and floor 0, and a small one inside it with
  // camera 9 and floor 2. At 5 m both hold the point and the higher floor wins.
  World w;
  w.CameraPointCount = 6;
  const int32_t pts[6][2] = {{0, 0}, {100, 0}, {0, 100}, {10, 10}, {40, 10}, {10, 40}};
  for (int i = 0; i < 6; ++i) w.CameraPoints[i] = CameraZonePoint{M(pts[i][0]), M(pts[i][1])};
  w.CameraTriangleCount = 2;
  // Corners in order; a point is inside when no edge has it strictly on its positive side.
  w.CameraTriangles[0] = CameraZoneTriangle{0, 2, 1, 7, 0.0f};
  w.CameraTriangles[1] = CameraZoneTriangle{3, 5, 4, 9, 2.0f};
  EXPECT_EQ(w.FindCameraForPoint(FixedVec{M(15), M(15), M(5)}), 9);
  EXPECT_EQ(w.FindCameraForPoint(FixedVec{M(15), M(15), M(1)}), 7);  // below the upper floor
  EXPECT_EQ(w.FindCameraForPoint(FixedVec{M(60), M(10), M(5)}), 7);
  // Outside the long side of the large triangle, where x and y add up to more than 100 m, so no
  // camera is found.
  EXPECT_EQ(w.FindCameraForPoint(FixedVec{M(90), M(90), M(5)}), -1);
}

TEST(PathInformation, SavedValuesComeBackAndAMismatchResetsThem) {
  TempProgramFolder folder;
  World w;
  memcpy(w.VenueCode, "GV", 2);
  w.ConfigCount = 1;
  w.Configs = new TrackConfig[1]();
  TrackPath& path = w.Configs[0].Path;
  path.Flags = TrackPath::Closed | TrackPath::Driving;
  path.NodeCount = 4;
  path.Nodes = new PathNode[4];
  w.ConfigIndex = 1;
  // Picks the path of the configuration set just above; saving and loading then work on that path.
  w.SelectConfigData();
  char name[64];
  w.GetPathInfoFileName(name, sizeof name);
  EXPECT_STREQ(name, "data\\knw\\GV1.trs");
  path.Nodes[2].CrossPoints[1].Lateral = 0.25f;
  path.Nodes[3].CrossPoints[2].Darkness = 0.5f;
  MakeFoldersFor(name);
  ASSERT_TRUE(w.SavePathInfo());
  // Spoils the value in memory so that the check below can pass just by reading the file.
  path.Nodes[2].CrossPoints[1].Lateral = 9.0f;
  w.LoadPathInfo();
  EXPECT_EQ(path.Nodes[2].CrossPoints[1].Lateral, 0.25f);
  EXPECT_EQ(path.Nodes[3].CrossPoints[2].Darkness, 0.5f);
  // The cases alter copies of a good file. The node count sits at offset 8 and the first value at
  // 12, where the four bytes written are a NaN, low byte first.
  const std::string saved = folder.Read("data/knw/GV1.trs");
  struct Case {
    const char* name;
    std::string image;
  } cases[] = {
      {"another count", std::string(saved).replace(8, 4, std::string("\x05\0\0\0", 4))},
      {"short", saved.substr(0, saved.size() - 3)},
      {"not a number", std::string(saved).replace(12, 4, std::string("\0\0\xC0\x7F", 4))},
  };
  for (const Case& c : cases) {
    folder.Write("data/knw/GV1.trs", c.image);
    path.Nodes[2].CrossPoints[1].Lateral = 9.0f;
    w.LoadPathInfo();
    EXPECT_STREQ(LastMessageText(), "Path info changed") << c.name;
    // A refused file resets all nodes, including those whose stored values were sound. The three
    // points get laterals of -1, 0 and 1 and no darkness.
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(path.Nodes[i].CrossPoints[k].Lateral, (float)(k - 1)) << c.name;
        EXPECT_EQ(path.Nodes[i].CrossPoints[k].Darkness, 0.0f) << c.name;
      }
  }
  // The reversed direction has a file of its own, marked by R, so the two directions do not
  // overwrite each other's values.
  w.Reversed = 1;
  w.GetPathInfoFileName(name, sizeof name);
  EXPECT_STREQ(name, "data\\knw\\GV1R.trs");
}

TEST(TrackTable, NamesAndCodesComeFromTheTable) {
  // Starts at a value the table does not give, so the checks show that the flag was written.
  int flag = -1;
  // Returns the position in the table. Names are compared without regard to case; an unknown name
  // gives -1.
  EXPECT_EQ(FindTrackInfo("gravenmoor", &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(FindTrackInfo("VARKFIELD", &flag), 3);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(GetTrackIndex("Nowhere"), -1);
  char text[64];
  // The short name is the venue's code, the configuration number and an R when reversed. The code
  // comes from the table and need not resemble the name.
  GetTrackShortName(text, sizeof text, "Gravenmoor", 1, 1);
  EXPECT_STREQ(text, "GV1R");
  GetTrackShortName(text, sizeof text, "Morrow Ring", 2, 0);
  EXPECT_STREQ(text, "ZO2");
  FormatTrackName(text, sizeof text, "Gravenmoor", 2, 1);
  EXPECT_STREQ(text, "Gravenmoor Rallycross Reversed");
}

// Deleting fills the gap with the last object, so object 5 becomes number 3. Lists in the paths
// must drop the entry for the deleted object and renumber the moved one: {3, 5, 4} turns into 3
// for the old 5 and an unchanged 4.
TEST(ObjectLists, DeletingAnObjectKeepsThePathsListsInStep) {
  World w;
  BuildRoadPatchWorld(-20, 20, -20, 20, &w);
  for (int k = 0; k < 3; ++k) w.Objects[w.ObjectCount++] = new StartGrid();  // objects 3, 4, 5
  TrackPath& path = w.Configs[0].Path;  // the patch's one configuration
  path.NodeCount = 1;
  path.Nodes = new PathNode[1];
  IndexList list;
  list.Count = 3;
  // Different flags on the entries show that a renumbered entry keeps its own.
  list.Entries = new IndexEntry[3]{IndexEntry{3, 1, 0}, IndexEntry{5, 2, 0}, IndexEntry{4, 4, 0}};
  path.Nodes[0].DeltaLists[1].Assign(list);
  path.StartLists[0].Assign(list);
  WorldObject* last = w.Objects[5];
  w.DeleteObject(3);
  EXPECT_EQ(w.ObjectCount, 5);
  EXPECT_EQ(w.Objects[3], last);  // the last object moved into the slot
  for (const IndexList* l : {&path.Nodes[0].DeltaLists[1], &path.StartLists[0]}) {
    ASSERT_EQ(l->Count, 2);
    // 3 went; 5 is now 3 and keeps its flags.
    EXPECT_EQ(l->Entries[0].Index, 4);
    EXPECT_EQ(l->Entries[1].Index, 3);
    EXPECT_EQ(l->Entries[1].Flags, 2);
  }
  // A new object goes into the start lists but not into the nodes' delta lists, whose count stays
  // at 2.
  w.AppendObjectToPaths(7);
  EXPECT_EQ(path.StartLists[0].Count, 3);
  EXPECT_EQ(path.Nodes[0].DeltaLists[1].Count, 2);
  // The added objects are the last ones in the list, so removing two takes the count from five to
  // three and clears the counter.
  w.AddedObjectCount = 2;
  w.RemoveAddedObjects();
  EXPECT_EQ(w.ObjectCount, 3);
  EXPECT_EQ(w.AddedObjectCount, 0);
  // For a track in the table, the configuration's name comes from there. An unknown track falls
  // back to the name stored in the world, and index 0, with no configuration selected, gives
  // "unknown".
  snprintf(w.TrackName, sizeof w.TrackName, "Varkfield");
  w.ConfigIndex = 1;
  EXPECT_STREQ(w.GetConfigName(), "Autocross");
  snprintf(w.TrackName, sizeof w.TrackName, "Elsewhere");
  snprintf(w.Configs[0].Name, 16, "Own name");
  EXPECT_STREQ(w.GetConfigName(), "Own name");
  w.ConfigIndex = 0;
  EXPECT_STREQ(w.GetConfigName(), "unknown");
}

TEST(BumpMap, TexelsStayInRangeAndTheRampRisesAndFalls) {
  World w;
  w.MakeBumpTexture();
  int nonZero = 0;
  for (int8_t v : w.BumpMap) {
    ASSERT_GE(v, -32);
    ASSERT_LE(v, 32);
    nonZero += v != 0;
  }
  // Without this a blank texture would pass the range check.
  EXPECT_GT(nonZero, 1000);
  EXPECT_EQ(w.BumpRamp[0], 0);
  EXPECT_EQ(w.BumpRamp[128], 64);
  // The ramp climbs by one for every two steps, from 0 to 64 at the middle.
  EXPECT_EQ(w.BumpRamp[64], 32);
  // A second world must get the same texels, so the texture cannot depend on a random state
  // carried between calls.
  World again;
  again.MakeBumpTexture();
  EXPECT_EQ(0, memcmp(w.BumpMap, again.BumpMap, sizeof w.BumpMap));
}

}  // namespace

// The ending of the name sets the blending, and something must stand before it: "fenceALPHA"
// blends, "ALPHA" alone does not. Sky and environment names are matched whatever their case.
TEST(Materials, TextureNamesSetBlendingAndWithoutGraphicsNoTextureLoads) {
  struct Case {
    const char* name;
    int blended, alphaTested, skyOrEnv;
  } cases[] = {
      {"", 0, 0, 0},          {"fenceALPHA", 1, 0, 0}, {"glassalp15", 1, 0, 0}, {"logoALP24", 1, 0, 0},
      {"leafATEST", 0, 1, 0}, {"ALPHA", 0, 0, 0},      {"ATEST", 0, 0, 0},      {"S_SKY", 0, 0, 1},
      {"s_env", 0, 0, 1},     {"tarmac", 0, 0, 0},
  };
  PatchWorld p;
  // One material serves all the cases, so LoadTexture has to clear the flags left by the name
  // before.
  TrackMaterial& m = p.w.Materials.Items[VmRoad];
  for (const Case& c : cases) {
    snprintf(m.TextureName, sizeof m.TextureName, "%s", c.name);
    m.BaseColour = Colour4{10, 20, 30, 0};
    m.LoadTexture();
    EXPECT_EQ(m.Blended, c.blended) << c.name;
    EXPECT_EQ(m.AlphaTested, c.alphaTested) << c.name;
    EXPECT_EQ(m.SkyOrEnv, c.skyOrEnv) << c.name;
    EXPECT_EQ(m.Texture, nullptr) << c.name;
    // No picture and the sky keep no colour of their own: the pattern's shows.
    if (!*c.name || c.skyOrEnv) EXPECT_EQ(m.LitColour.R, m.PatternColour.R) << c.name;
  }
}

TEST(Materials, AverageColourOfTheRectangleThroughItsOrientation) {
  // 64 x 64: the left half red, the right half blue; the top quarter white.
  std::vector<uint8_t> pixels(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &pixels[(y * 64 + x) * 4];
      p[0] = y < 16 ? 255 : (x < 32 ? 200 : 0), p[1] = y < 16 ? 255 : 0, p[2] = y < 16 ? 255 : (x < 32 ? 0 : 200);
    }
  // The rectangle's y counts from the bottom, so {64, 16, 0, 48} is the top quarter. For the whole
  // picture, red is a quarter of 255 plus three eighths of 200, 138.75, cut to 138.
  struct Case {
    uint8_t rect[4];  // width, height, x, y in 64ths
    int orientation;
    Colour4 want;
  } cases[] = {
      {{32, 48, 0, 0}, 0, {200, 0, 0, 0}},    // v runs up: rows 16..63 of the left half
      {{32, 48, 32, 0}, 0, {0, 0, 200, 0}},   // the right half
      {{32, 48, 0, 0}, 4, {0, 0, 200, 0}},    // mirrored in u
      {{64, 16, 0, 48}, 0, {255, 255, 255, 0}},  // the top quarter
      {{255, 255, 0, 0}, 0, {138, 63, 138, 0}},   // past the picture: clamped to the whole
      {{0, 0, 0, 0}, 0, {1, 2, 3, 0}},           // empty: kept
  };
  for (const Case& c : cases) {
    TrackMaterial m{};
    memcpy(m.Rect, c.rect, 4);
    m.Orientation = c.orientation;
    // A colour that occurs nowhere in the picture, so an empty rectangle can be seen to leave it
    // alone.
    m.BaseColour = Colour4{1, 2, 3, 0};
    m.ComputeAverageColour(pixels.data(), 64);
    EXPECT_EQ(m.BaseColour.R, c.want.R) << (int)c.rect[0] << " " << c.orientation;
    EXPECT_EQ(m.BaseColour.G, c.want.G) << (int)c.rect[0] << " " << c.orientation;
    EXPECT_EQ(m.BaseColour.B, c.want.B) << (int)c.rect[0] << " " << c.orientation;
  }
  // No picture at all gives white, unlike an empty rectangle, which keeps the old colour.
  TrackMaterial none{};
  none.ComputeAverageColour(nullptr, 0);
  EXPECT_EQ(none.BaseColour.R + none.BaseColour.G + none.BaseColour.B, 3 * 255);
}

TEST(Materials, AMissingPictureIsATextureErrorAndLeavesWhite) {
  TempProgramFolder folder;
  PatchWorld p;
  MaterialList& list = p.w.Materials;
  snprintf(list.Items[VmRoad].TextureName, 16, "nosuchpic");
  // Set to something other than white, so the check below shows that the failed load replaced it.
  list.Items[VmRoad].BaseColour = Colour4{1, 2, 3, 0};
  list.ComputeAverageColours();
  EXPECT_STREQ(LastMessageText(), "Texture error : nosuchpic");
  EXPECT_EQ(list.Items[VmRoad].BaseColour.R, 255);
}

TEST(CameraView, FixedAimingAndPlainCamerasPlaceTheView) {
  World w;
  CameraObject* c = new CameraObject();
  c->X = 10 * 65536, c->Y = 0, c->Height = 5.0f;
  w.Objects[0] = c;
  w.Objects[1] = new StripObject();
  w.ObjectCount = 2;
  View view{};
  // GetCameraView writes its result into this global, so a local view takes its place for the test
  // and the old one is put back at the end.
  View* saved = CurrentView;
  CurrentView = &view;
  struct Case {
    const char* what;
    int flags;
    FixedVec target;
    int result, locked;
    bool moved;
    float fov;
  } cases[] = {
      {"plain: looks at the target, not locked", 0, FixedVec{0, 0, 5 << 16}, 1, 0, true, 1.0f},
      {"zooming: locked, the near zoom close by", 4, FixedVec{5 << 16, 0, 5 << 16}, 1, 1, true, 1.0f},
      {"zooming: straight below, the view stays", 4, FixedVec{10 << 16, 0, 0}, 1, 0, false, 1.0f},
      {"fixed: along its heading, locked", 1, FixedVec{0, 0, 0}, 1, 1, true, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->Flags = k.flags;
    // Cleared before each call, so a position equal to the camera's proves that the call set it.
    // The case straight below must leave it at zero.
    view = View{};
    float fov = 0;
    int locked = -1;
    EXPECT_EQ(w.GetCameraView(k.target, 0, &fov, &locked), k.result);
    EXPECT_EQ(locked, k.locked);
    EXPECT_FLOAT_EQ(fov, k.fov);
    EXPECT_EQ(view.Position.x == c->X, k.moved);
    if (k.moved && k.flags == 0) {
      // Towards the eye: from the target at x 0 back to x 10.
      EXPECT_GT(view.Direction.x, 65000);
    }
    if (k.flags == 1) {
      // Heading 0 looks along +y: the direction back to the eye is -y.
      EXPECT_LT(view.Direction.y, -65000);
    }
  }
  // Left over from the last case, whose target is the origin: 10 m across and 5 m down give the
  // root of 125, about 11.18 m.
  EXPECT_FLOAT_EQ(c->TargetDistance, 10.0f * std::sqrt(1.25f));
  float fov = 0;
  int locked = -1;
  // An index that names something other than a camera, or lies beyond the object count, gives 0.
  EXPECT_EQ(w.GetCameraView(FixedVec{}, 1, &fov, &locked), 0);  // a strip
  EXPECT_EQ(w.GetCameraView(FixedVec{}, 7, &fov, &locked), 0);  // no object
  CurrentView = saved;
}
