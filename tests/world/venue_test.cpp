// The generated venues as the program loads them: every configuration,
// direction and light scheme, the ground under the path, timing, grids and
// pit lanes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/rigid_body.h"
#include "race/path_follower.h"
#include "content_builder.h"
#include "venue_builder.h"
#include "graphics/view.h"
#include "world/scenery_objects.h"
#include "world/track_table.h"
#include "world/venue_fixture.h"

namespace {

bool AlwaysSession() { return true; }

// Makes HasGameSession answer true for as long as the object lives. The destructor puts the saved
// function back even when a failed ASSERT leaves the test early, so later tests see the usual one.
struct SessionHook {
  bool (*saved)() = HasGameSession;
  SessionHook() { HasGameSession = AlwaysSession; }
  ~SessionHook() { HasGameSession = saved; }
};

// The source of a venue built again, for its cross-sections.
BuiltVenue Rebuild(const char* file) {
  std::string text, error;
  EXPECT_TRUE(ReadSourceFile(std::string(KIVORA_SOURCE_DIR) + "/content/venues/" + file, &text));
  VenueSource venue;
  BuiltVenue built;
  // Only the built description is returned; this world is dropped on return, and tests load the
  // one they measure through LoadGameVenue.
  World scratch;
  EXPECT_TRUE(ParseVenueSource(text, &venue, &error)) << error;
  EXPECT_TRUE(BuildVenueWorld(venue, &scratch, &built, &error)) << error;
  return built;
}

// The ground under a point: kind, height and normal, or kind -1.
struct Ground {
  int kind;
  double height;
  Vec3 normal;
};
Ground RayAt(double x, double y) {
  HitBlock hit{};
  // Positions are 16.16 fixed point, 65536 to the metre, so 1.5 m becomes 98304. Rounding to the
  // nearest unit treats both sides of zero alike, where a plain cast would cut towards zero.
  if (!TraceTrackRay(FixedVec{(int32_t)std::lround(x * 65536), (int32_t)std::lround(y * 65536), 0},
                     FixedVec{0, 0, -50 * 65536}, hit))
    return Ground{-1, 0, Vec3{}};
  return Ground{hit.TouchedSurface->Kind, hit.HitPosition.z / 65536.0, hit.HitNormal};
}

TEST(Venues, EveryConfigurationDirectionAndSchemeLoadsWithItsTableCounts) {
  SessionHook session;
  for (const char* name : {"Gravenmoor", "Varkfield", "Morrow Ring", "Jessacombe"}) {
    const TrackInfo& info = TrackTable[GetTrackIndex(name)];
    for (int config = 1; config <= info.ConfigCount; ++config)
      for (int reversed = 0; reversed < 2; ++reversed)
        for (int scheme = 0; scheme < info.LightSchemeCount; ++scheme) {
          SCOPED_TRACE(std::string(name) + " " + std::to_string(config) + (reversed ? "R" : "") + " scheme " +
                       std::to_string(scheme));
          std::unique_ptr<World> w = LoadGameVenue(name, config, reversed, scheme);
          ASSERT_TRUE(w);
          EXPECT_EQ(w->ConfigCount, info.ConfigCount);
          EXPECT_EQ(w->LightSchemeCount, info.LightSchemeCount);
          EXPECT_EQ(w->LightSchemeIndex, scheme);
          EXPECT_EQ(w->LightSchemes[scheme].TimeOfDay, info.TimeOfDay[scheme]);
          EXPECT_EQ(w->ConfigIndex, config);
          // Configurations count from 1 and the table's flags from 0.
          const bool path = info.PathFlags[config - 1];
          // A configuration without a path loads as not reversed even when the reverse is asked
          // for.
          EXPECT_EQ(w->Reversed, path ? reversed : 0);
          EXPECT_EQ(w->DrivingPath != nullptr, path);
          EXPECT_EQ(w->IsDirtTrack(), !strcmp(w->GetFileConfigName(), "Rallycross"));
          if (path) {
            EXPECT_EQ(w->GetSpeedLimit(), 80);
            ASSERT_GE(w->CheckpointCount, 2);
            EXPECT_GE(w->DrivingPath->FinishNode, 0);
            // The finish is checkpoint 1 and has its own node, so the splits start at checkpoint
            // 2, kept in SplitNodes[0]. With three checkpoints this reads entries 0 and 1.
            for (int k = 2; k <= w->CheckpointCount; ++k) EXPECT_GE(w->DrivingPath->SplitNodes[k - 2], 0) << k;
            EXPECT_EQ(w->GetStartCount(), 24);
            EXPECT_GE(w->PitBoxCount, 1);
          } else {
            EXPECT_EQ(w->GetSpeedLimit(), 255);
            EXPECT_GE(w->GetStartCount(), 2);
          }
          // Start and pit places lie on the road and over ground.
          for (int slot = 0; slot < w->GetStartCount(); ++slot)
            for (int pit = 0; pit < 2; ++pit) {
              FixedVec p;
              float heading;
              if (pit) w->GetPitPosition(&p, &heading, slot);
              else w->GetStartPosition(&p, &heading, slot);
              const int32_t ground = GetGroundBelow(p.x, p.y, 0, 1);
              EXPECT_GT(ground, 0) << slot << " pit " << pit;
              EXPECT_LE(ground, path ? 2 * 65536 : 50 * 65536);
              if (!path) continue;
              PathFollower follower;
              follower.Path = w->DrivingPath;
              follower.FindPosition(p, 1);
              // This has to stop the test, because the node is used as an index just below and a
              // negative one would read before the array.
              ASSERT_GE(follower.Node, 0) << slot << " pit " << pit << " at " << p.x / 65536.0 << ", " << p.y / 65536.0;
              float fraction, lateral;
              w->DrivingPath->Locate(follower.Node, p, &fraction, &lateral);
              const PathNode& n = w->DrivingPath->Nodes[follower.Node];
              // The limits are those of the node that was found, with 2 to spare on either side,
              // so a place slightly off the edge still passes.
              EXPECT_GE(lateral, n.LeftLimit - 2.0f) << slot << " pit " << pit;
              EXPECT_LE(lateral, n.RightLimit + 2.0f) << slot << " pit " << pit;
              if (pit) {
                EXPECT_NE(w->FindPitLaneZone(p.x, p.y), nullptr) << slot;
              }
            }
          if (!path) {
            // Set inside the scheme loop, this lets the remaining schemes run and then ends the
            // direction loop. With three schemes, scheme 0 is loaded forwards and 1 and 2 with the
            // reverse flag, each once; the check on Reversed expects 0 in both cases.
            reversed = 1;  // no other direction
          }
        }
  }
}

TEST(Venues, RaysAtEveryNodeFindTheSourcesGroundAndItsNormal) {
  BuiltVenue built = Rebuild("gravenmoor.txt");
  for (int config = 1; config <= 2; ++config) {
    std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", config, 0, 0);
    ASSERT_TRUE(w);
    const std::vector<VenueNode>& nodes = built.Nodes[config - 1];
    // Nodes of the rebuilt source and of the loaded path are taken to match one to one, so a
    // different count makes the comparison pointless.
    ASSERT_EQ((int)nodes.size(), w->DrivingPath->NodeCount);
    int misses = 0;
    for (const VenueNode& v : nodes) {
      // Centre, just inside the road edges, kerb, grass and the outer band.
      const double laterals[] = {0.0, v.Left + 0.1, v.Right - 0.1, -6.5, 6.5, -14.0, 13.0, -23.0, 23.0};
      for (double lateral : laterals) {
        // Walks outwards from the left until the band's right edge is no longer passed. A lateral
        // exactly on an edge belongs to the band on its left, and band 6 takes whatever lies
        // beyond the last edge tested.
        int band = 0;
        while (band < 6 && lateral > v.Offsets[band + 1]) ++band;
        // (Dx, Dy) points along the road and (Dy, -Dx) across it. Heading (1, 0) with a lateral of
        // 2 gives the point (X, Y - 2).
        const Ground g = RayAt(v.X + v.Dy * lateral, v.Y - v.Dx * lateral);
        // The bank is a slope across the road: at 0.03, a point 6.5 m to the side is expected
        // 0.195 m above the centre. A ray that hits nothing has kind -1 and counts as a miss here
        // too.
        if (g.kind != VenueMaterialKinds[v.Bands[band]] || std::fabs(g.height - (v.Z + v.Bank * lateral)) > 0.001) {
          // Each miss is counted but only the first nine are printed, so a wholly shifted venue
          // does not flood the output.
          if (++misses < 10)
            ADD_FAILURE() << "config " << config << " node at " << v.Along << " m, " << lateral << " m: kind " << g.kind
                          << " height " << g.height << " expected " << VenueMaterialKinds[v.Bands[band]] << " "
                          << v.Z + v.Bank * lateral;
        }
        // The normal leans against the bank across the road and the grade
        // along it: (-gradient, 1), made unit.
        const double gx = v.Bank * v.Dy + v.Grade * v.Dx, gy = -v.Bank * v.Dx + v.Grade * v.Dy;
        // For heading (1, 0), no bank and a grade of 0.1, gx is 0.1 and gy is 0. The length is
        // about 1.005 and the expected normal about (-0.0995, 0, 0.995).
        const double len = std::sqrt(gx * gx + gy * gy + 1);
        const Vec3 n = g.normal;
        // A ray without a hit has no normal to compare and was counted above. A hit may be counted
        // twice, once for its ground and once for its normal.
        if (g.kind >= 0 && (std::fabs(n.x + gx / len) > 0.005 || std::fabs(n.y + gy / len) > 0.005 ||
                            std::fabs(n.z - 1 / len) > 0.001)) {
          if (++misses < 10)
            ADD_FAILURE() << "config " << config << " node at " << v.Along << " m, " << lateral << " m: normal " << n.x
                          << " " << n.y << " " << n.z << " expected " << -gx / len << " " << -gy / len << " " << 1 / len;
        }
      }
    }
    EXPECT_EQ(misses, 0);
  }
}

TEST(Venues, ADenseSweepOverTheSeamsFindsNoHole) {
  BuiltVenue built = Rebuild("gravenmoor.txt");
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(w);
  const std::vector<VenueNode>& nodes = built.Nodes[0];
  int holes = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const VenueNode& a = nodes[i];
    // The last node is joined to the first, so the seam that closes the lap is swept as well.
    const VenueNode& b = nodes[(i + 1) % nodes.size()];
    // 0 lies on the cross-section itself, and 0.001 and 0.999 lie just beside the two seams. 1 is
    // left out because it is the next node's 0.
    for (double t : {0.0, 0.001, 0.25, 0.5, 0.999})
      for (double lateral = -25.5; lateral <= 25.5; lateral += 0.25) {
        // Centre and sideways direction are both blended between the two nodes, so the points
        // follow the strip in a bend instead of leaving gaps or overlapping on one side.
        const double x = a.X + (b.X - a.X) * t + (a.Dy + (b.Dy - a.Dy) * t) * lateral;
        const double y = a.Y + (b.Y - a.Y) * t - (a.Dx + (b.Dx - a.Dx) * t) * lateral;
        // The count goes up only for a miss, since && stops before it on a hit. The first four
        // holes are printed and the rest still counted.
        if (RayAt(x, y).kind < 0 && ++holes < 5) ADD_FAILURE() << "hole at node " << i << " t " << t << " " << lateral;
      }
  }
  EXPECT_EQ(holes, 0);
}

// The checkpoint numbers met walking the path from the finish.
std::vector<int> CheckpointsMet(const World& w) {
  std::vector<int> met;
  const TrackPath& p = *w.DrivingPath;
  int last = 0;
  for (int k = 0; k < p.NodeCount; ++k) {
    // Starts at the finish and wraps round the end of the array, so the numbers come in lap order
    // wherever node 0 lies.
    PathNode& n = p.Nodes[(p.FinishNode + k) % p.NodeCount];
    int number = 0, rubber = 0;
    n.UpdateCrossPoints(&number, &rubber);
    // Neighbouring nodes can report the same line, which counts once. A node without a line sets
    // last back to 0: numbers 1, 1, 0, 2 give {1, 2}.
    if (number && number != last) met.push_back(number);
    last = number;
  }
  return met;
}

TEST(Venues, TimingLinesComeInOrderAndReverseWithTheConfiguration) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(w);
  EXPECT_EQ(CheckpointsMet(*w), (std::vector<int>{1, 2, 3}));
  const TrackPath& p = *w->DrivingPath;
  // Copied by value before the configuration changes, because afterwards the path's nodes describe
  // the reversed lap.
  const FixedVec finish = p.Nodes[p.FinishNode].Position;
  const FixedVec split1 = p.Nodes[p.SplitNodes[0]].Position, split2 = p.Nodes[p.SplitNodes[1]].Position;
  // Forwards the splits follow the finish in lap order.
  EXPECT_LT(p.Nodes[p.SplitNodes[0]].Distance, p.Nodes[p.SplitNodes[1]].Distance);
  w->SetConfig(1, 1);
  ASSERT_EQ(w->Reversed, 1);
  const TrackPath& r = *w->DrivingPath;
  // Coordinates become double before the subtraction, as the difference of two 32-bit positions
  // could overflow. Points less than 4.5 m apart count as the same place, so the reversed lines
  // need not fall on exactly the same spot.
  auto near = [](const FixedVec& a, const FixedVec& b) {
    return std::hypot((a.x - (double)b.x) / 65536, (a.y - (double)b.y) / 65536) < 4.5;
  };
  EXPECT_TRUE(near(r.Nodes[r.FinishNode].Position, finish));
  // Reversed, split 1 is where split 2 was.
  EXPECT_TRUE(near(r.Nodes[r.SplitNodes[0]].Position, split2));
  EXPECT_TRUE(near(r.Nodes[r.SplitNodes[1]].Position, split1));
  EXPECT_LT(r.Nodes[r.SplitNodes[0]].Distance, r.Nodes[r.SplitNodes[1]].Distance);
}

TEST(Venues, ReversingTwiceRestoresThePathAndItsImages) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(w);
  TrackPath& p = *w->DrivingPath;
  // Give scheme 0 a 3 x 5 image to turn with the path.
  PathLightImage& image = p.LightImages[0];
  image.Width = 3, image.Rows = 5;
  // 3 x 5 is 15 texels, at 4 bytes each in one array and 8 bytes each in the other. The fills
  // below give each byte of an array its own value, so a misplaced texel shows.
  image.Texels4 = new uint8_t[60];
  image.Texels8 = new uint8_t[120];
  for (int i = 0; i < 60; ++i) image.Texels4[i] = (uint8_t)i;
  for (int i = 0; i < 120; ++i) image.Texels8[i] = (uint8_t)(200 - i);
  std::vector<uint8_t> nodes((uint8_t*)p.Nodes, (uint8_t*)(p.Nodes + p.NodeCount));
  // Reversal puts old texel 14 - i at i, and the turn by 9 then brings old texel 5 to the front.
  // Its first byte is 4 * 5 = 20.
  w->ReverseConfig();
  // Without this check, a reversal that did nothing would pass the round trip below.
  EXPECT_NE(0, memcmp(nodes.data(), p.Nodes, nodes.size()));
  // 24 x 6 leading entries of the reversed 15 move to the end: 144 mod 15 = 9.
  EXPECT_EQ(image.Texels4[0], (uint8_t)(4 * (14 - 9)));
  w->ReverseConfig();
  EXPECT_EQ(0, memcmp(nodes.data(), p.Nodes, nodes.size()));
  for (int i = 0; i < 60; ++i) ASSERT_EQ(image.Texels4[i], (uint8_t)i);
  for (int i = 0; i < 120; ++i) ASSERT_EQ(image.Texels8[i], (uint8_t)(200 - i));
}

}  // namespace

TEST(Venues, EveryStretchOfTrackHasACameraThatViewsIt) {
  for (const char* name : {"Gravenmoor", "Varkfield", "Morrow Ring", "Jessacombe"}) {
    const int row = GetTrackIndex(name);
    for (int config = 1; config <= TrackTable[row].ConfigCount; ++config) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(config));
      std::unique_ptr<World> w = LoadGameVenue(name, config, 0, 0);
      ASSERT_TRUE(w);
      std::vector<FixedVec> points;
      // A configuration without a path is checked at its start places alone.
      if (w->Path && w->Path->NodeCount)
        for (int i = 0; i < w->Path->NodeCount; ++i) points.push_back(w->Path->Nodes[i].Position);
      for (int i = 0; i < w->GetStartCount(); ++i) {
        FixedVec p;
        float heading;
        w->GetStartPosition(&p, &heading, i);
        // A start place gets the height of the ground below it, so it can be treated like a path
        // node from here on.
        p.z = GetGroundBelow(p.x, p.y, 0, 1);
        points.push_back(p);
      }
      ASSERT_FALSE(points.empty());
      int kinds = 0;
      for (const FixedVec& at : points) {
        FixedVec p = at;
        p.z += 65536;
        const int camera = w->FindCameraForPoint(p);
        ASSERT_GE(camera, 0) << p.x / 65536.0 << " " << p.y / 65536.0;
        ASSERT_LT(camera, w->ObjectCount);
        // The type is checked before the cast to CameraObject, which would otherwise read another
        // object's memory as a camera.
        ASSERT_EQ(w->Objects[camera]->GetType(), 10);
        EXPECT_TRUE(w->Objects[camera]->InConfig(config));
        const CameraObject& c = *static_cast<CameraObject*>(w->Objects[camera]);
        // Collects the camera kinds met as bits: kind 0 sets 1, kind 1 sets 2 and kind 2 sets 4. A
        // path must end with exactly these three, so a kind 3, which sets 8, fails as well.
        kinds |= 1 << (c.Flags & 3);
        View view{};
        View* saved = CurrentView;
        // The result is read from a local view put in place of the current one. The check on
        // GetCameraView does not leave the test, so the saved pointer is put back before the local
        // goes out of scope.
        CurrentView = &view;
        float fov = 0;
        int locked = -1;
        EXPECT_TRUE(w->GetCameraView(p, camera, &fov, &locked));
        CurrentView = saved;
        EXPECT_EQ(view.Position.x, c.X);
        EXPECT_GE(fov, 0.05f);
        EXPECT_EQ(locked, c.FixedDirection() || c.ZoomsByDistance() ? 1 : 0);
        // The camera looks towards the point (or along the road when fixed).
        if (!c.FixedDirection()) {
          const double dx = (p.x - (double)c.X), dy = (p.y - (double)c.Y);
          // The view's direction points from the scene back to the camera, so a camera that faces
          // the point gives a negative dot product. With the point at positive dx alone,
          // Direction.x must be negative.
          EXPECT_LT(dx * view.Direction.x + dy * view.Direction.y, 0);
        }
      }
      // Paths have fixed, aiming and plain cameras.
      if (w->Path && w->Path->NodeCount) EXPECT_EQ(kinds, 1 | 2 | 4);
    }
  }
}
