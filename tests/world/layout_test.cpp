// Layouts on a generated venue: the record, adding and removing, the route
// check, files and the packets that carry every edit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/binary_file.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "race/race_length.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"
#include "race/replay_layout.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/placed_object.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

// Exercises layouts from the single record up to whole files and packets. The record tests pack
// and unpack without a venue, and the fixture tests add, remove and check objects on one venue
// shared by the suite. In the file tests, loading only queues records: SendAll turns them into
// packets, and running the blocks puts them into the world, so counts are read after that. The
// current world, route, circles, status and name are all global, which is why each fixture test
// starts and ends by clearing the layout.
const double Pi = 3.14159265358979323846;

// Copies the non-empty lines in the order they are held, so that a test can compare the whole list
// and also catch a message too many.
std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (const MessageLine& line : ShownMessages)
    if (line.Text[0]) out.push_back(line.Text);
  return out;
}

// Looks for the exact text among the messages, for tests where others may be shown as well.
int Said(const char* text) {
  for (const std::string& m : Messages())
    if (m == text) return 1;
  return 0;
}

class LayoutTest : public ::testing::Test {
 protected:
  // GoogleTest calls this for the derived file suite too, so the venue is loaded once per suite,
  // and the teardown must leave Venue null for the next one.
  static void SetUpTestSuite() {
    Venue = LoadGameVenue("Gravenmoor", 1, 0, 0).release();
    ASSERT_NE(Venue, nullptr);
  }
  static void TearDownTestSuite() {
    delete Venue;
    Venue = nullptr;
    // The current world would otherwise point at the deleted venue.
    CurrentWorld = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(Venue, nullptr);
    CurrentWorld = Venue;
    ClearLayoutObjects();
    ClearLayoutRoute();
    ClearMessages();
    Venue->GetStartPosition(&Base, &Heading, 0);
  }
  void TearDown() override {
    // Set again first, so that the clearing works on this venue whatever the test left current.
    CurrentWorld = Venue;
    ClearLayoutObjects();
    ForgetLayout();
  }
  // A record on the straight behind the first start place: metres back
  // along the track and to the side (within the road).
  LayoutObject At(double back, double side, int flags, int index, int heading = 128) const {
    LayoutObject r{};
    // With Heading 0, 10 m back and 3 m to the side give dx = 3 and dy = -10: forward is +y and
    // the side is +x.
    const double dx = back * std::sin(Heading) + side * std::cos(Heading);
    const double dy = -back * std::cos(Heading) + side * std::sin(Heading);
    // Records hold X and Y in 1/16 m: 10 m is 655360 in fixed point, and shifted right by 12 it is
    // 160.
    r.X = (int16_t)((Base.x + (int32_t)std::lround(dx * 65536)) >> 12);
    r.Y = (int16_t)((Base.y + (int32_t)std::lround(dy * 65536)) >> 12);
    // Height is stored in quarter metres in a signed byte, hence the shift by 14.
    r.Z = (int8_t)(Base.z >> 14);
    r.Flags = (uint8_t)flags, r.Index = (uint8_t)index, r.Heading = (uint8_t)heading;
    return r;
  }
  // Finds the first duplicator of kind 1 whose profile name begins with the prefix, or -1. With
  // layout 0 it finds one that may not be placed, for the refusal tests.
  static int Duplicator(const char* prefix, int layout) {
    for (int i = 0; i < Venue->DuplicatorCount; ++i) {
      // The method's own name hides the type here, so the type needs the leading colons.
      const ::Duplicator& d = Venue->Duplicators[i];
      if (d.Kind == 1 && d.Shape && !strncmp(d.Shape->ProfileName, prefix, strlen(prefix)) && (d.Flags[2] != 0) == layout)
        return i;
    }
    return -1;
  }
  // Turns a plain record into a circle: index 255 marks it, the radius sits above the two low
  // bits, and 0x80 + 1 makes it a restricted area. Radius 4, restricted, gives 16 + 129 = 145. A
  // radius above 31 would run into the 0x80 bit.
  static LayoutObject Circle(LayoutObject r, int radius, int restricted, int routeIndex) {
    r.Index = 255;
    r.Flags = (uint8_t)(radius * 4 + (restricted ? 0x80 + 1 : 0));
    r.Heading = (uint8_t)routeIndex;
    return r;
  }
  static int Add(const LayoutObject& r, int check = 1) { return AddLayoutObject(r, check, 0, nullptr, nullptr); }
  // Lists the route indexes in slot order, which shows both the numbering and where a new checker
  // was stored. Restricted areas are left out because they take no part in the numbering.
  std::vector<int> RouteIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < LayoutCircleCount; ++i)
      if (!IsRestrictedArea(LayoutCircles[i].Record)) out.push_back(LayoutCircles[i].Record.Heading);
    return out;
  }

  static World* Venue;
  FixedVec Base{};
  float Heading{};
};
World* LayoutTest::Venue = nullptr;

TEST(LayoutRecord, PacksAndUnpacksAsTheFilesHoldThem) {
  const int dedicated = DedicatedMode;
  DedicatedMode = 3;  // no ground search: the stored values stand
  // A heading byte b stands for -pi + b * 2 pi / 256, so pi / 2 is 128 + 64 = 192, and +pi would
  // be 256, one past the byte. The last two heights are the ends of the signed quarter-metre byte:
  // 127 / 4 and -128 / 4.
  struct Case {
    double heading, height;
    int headingByte, z;
  } cases[] = {
      {Pi, 0.0, 0, 0},                              // +pi wraps to 0
      {-Pi, 0.0, 0, 0},
      {0.0, -0.1, 128, -1},                         // -0.1 m is -6553.6 -> -1 quarter metre
      {-Pi + 0.5 * 2 * Pi / 256, 1.0, 0, 4},        // a half goes to the even 0
      {-Pi + 1.5 * 2 * Pi / 256, 31.75, 2, 127},    // and 1.5 to 2
      {Pi / 2, -32.0, 192, -128},
  };
  for (const Case& c : cases) {
    PlacedObject p;
    p.X = 100 << 16, p.Y = -(50 << 16);
    p.HeadingRadians = (float)c.heading;
    p.Height = (float)c.height;
    p.DuplicatorIndex = 3;
    LayoutObject r{};
    PackLayoutObject(&r, p);
    EXPECT_EQ(r.Heading, c.headingByte) << c.heading;
    EXPECT_EQ(r.Z, c.z) << c.height;
    EXPECT_EQ(r.X, 1600);
    EXPECT_EQ(r.Y, -800);
    EXPECT_EQ(r.Flags, 0);
    EXPECT_EQ(r.Index, 3);
  }
  LayoutObject r{};
  // Negative values check that the narrow fields are sign-extended when they are widened to fixed
  // point.
  r.Heading = 0, r.Z = -1, r.X = -1;
  FixedVec at;
  float height, heading, tx, ty;
  ASSERT_TRUE(UnpackLayoutObject(r, &at, &height, &heading, &tx, &ty));
  // Byte 0 unpacks to -pi, so a heading packed from +pi comes back with the other sign but the
  // same direction.
  EXPECT_FLOAT_EQ(heading, (float)-Pi);
  EXPECT_EQ(at.z, -(1 << 14));
  EXPECT_EQ(at.x, -(1 << 12));
  // Put back because the later tests rely on the ground search.
  DedicatedMode = dedicated;

  // Each kind's flags: start, finish, checkpoints.
  struct Kind {
    // Route objects set 0x80, keep the half width times 4 above the two low bits and the
    // checkpoint number in those bits: half width 15 and checkpoint 2 give 0x80 + 60 + 2. A start
    // is the bare 0x80, so a finish line is told from it by a half width above 0.
    int flags, checkpoint, halfWidth, expected;
  } kinds[] = {{PlacedObject::RouteStart, 0, 0, 0x80},
               {PlacedObject::RouteCheckpoint, 0, 3, 0x80 + 12},
               {PlacedObject::RouteCheckpoint, 2, 15, 0x80 + 60 + 2},
               {PlacedObject::RouteCheckpoint, 3, 1, 0x80 + 4 + 3}};
  for (const Kind& k : kinds) {
    PlacedObject p;
    p.RouteFlags = (uint8_t)k.flags, p.CheckpointNumber = (uint8_t)k.checkpoint, p.HalfWidth = (uint8_t)k.halfWidth;
    PackLayoutObject(&r, p);
    EXPECT_EQ(r.Flags, k.expected);
    // A circle may carry 0x80 too. Its index of 255 is what sets it apart from a route object.
    EXPECT_EQ(r.Index, 0);
  }
}

TEST(LayoutRecord, OlderFilesHoldHeightsInSixteenths) {
  // Version 245: X, Y, a 16-bit height in 1/16 m, the index and heading.
  const uint8_t image[] = {'K', 'V', 'O', 'L', 'Y', 'T', 0, 245, 1, 0, 3, 0,
                           0x10, 0x00, 0xF0, 0xFF, 10, 0, 7, 64};
  BinaryFile f;
  int reserved, version;
  f.OpenMemory(image, sizeof image, &reserved, &version);
  // Steps over the record count, the laps and one more byte, since ReadLayoutObject expects to
  // stand at the start of a record.
  f.ReadShort(), f.ReadByte(), f.ReadByte();
  LayoutObject r{};
  ReadLayoutObject(f, &r, version);
  EXPECT_EQ(version, 245);
  EXPECT_EQ(r.X, 16);
  EXPECT_EQ(r.Y, -16);
  // 10 sixteenths are 2.5 quarter metres, and the half is dropped.
  EXPECT_EQ(r.Z, 2);
  // The old record has no room for flags, so they have to come out as 0.
  EXPECT_EQ(r.Flags, 0);
  EXPECT_EQ(r.Index, 7);
  EXPECT_EQ(r.Heading, 64);
}

TEST_F(LayoutTest, AddingFollowsTheLimits) {
  // Two duplicators, one with the layout flag and one without, so that the refusal of the second
  // can only come from the flag.
  const int cone = Duplicator("cone", 1), pit = Duplicator("pit", 0);
  ASSERT_GE(cone, 0);
  ASSERT_GE(pit, 0);
  const int objects = Venue->ObjectCount;

  EXPECT_TRUE(Add(At(10, 0, 0, cone)));
  EXPECT_EQ(Venue->ObjectCount, objects + 1);
  EXPECT_EQ(Venue->AddedObjectCount, 1);
  EXPECT_FALSE(Add(At(10.1, 0, 0, cone))) << "on the placed cone";
  EXPECT_TRUE(Said("Can't add... intersecting object"));
  // The same spot is accepted with the check off, so the refusal above came from the intersection
  // alone.
  EXPECT_TRUE(Add(At(10, 0, 0, cone), 0)) << "no check asked";
  EXPECT_FALSE(Add(At(10, 3, 0, pit))) << "a duplicator without the layout flag";
  EXPECT_FALSE(Add(At(10, 3, 0, Venue->DuplicatorCount))) << "no such duplicator";
  LayoutObject far = At(0, 0, 0, cone);
  // 32000 sixteenths are 2000 m, close to the end of the 16-bit range and far outside the venue.
  far.X = 32000, far.Y = 32000;
  EXPECT_FALSE(Add(far)) << "no ground within the search";

  // Route objects: one of each kind.
  EXPECT_TRUE(Add(At(20, 0, 0x80, 0)));
  EXPECT_FALSE(Add(At(30, 0, 0x80, 0))) << "a second start position";
  EXPECT_TRUE(Add(At(40, 0, 0x80 + 12, 0)));
  EXPECT_FALSE(Add(At(50, 0, 0x80 + 8, 0))) << "a second finish line";
  // Half width 2 with checkpoint number 1. The number in the low bits makes it another kind than
  // the finish line, so it is not a second one of those.
  EXPECT_TRUE(Add(At(60, 0, 0x80 + 8 + 1, 0)));
  EXPECT_TRUE(LayoutHasStartPosition());
  EXPECT_TRUE(FindLayoutObjectOfKind(3));
  EXPECT_FALSE(FindLayoutObjectOfKind(4));

  // The 513th object.
  while (Venue->AddedObjectCount < MaxLayoutObjects)
    ASSERT_TRUE(Add(At(70 + Venue->AddedObjectCount / 8, Venue->AddedObjectCount % 8 - 4, 0, cone), 0));
  // Five objects were in before the loop, so it added 507, with the check off because they stand
  // only a metre apart. The limit has to hold with the check off as well.
  EXPECT_FALSE(Add(At(150, 0, 0, cone), 0));
  ClearLayoutObjects();
  // Clearing takes off only what was added, and the venue's own objects stay.
  EXPECT_EQ(Venue->ObjectCount, objects);
  EXPECT_FALSE(LayoutHasStartPosition());
}

TEST_F(LayoutTest, CirclesKeepApartAndRouteCheckersTheirOrder) {
  // Two circles of radius 0 at one point: a distance of 0 is not below 0.
  EXPECT_TRUE(Add(Circle(At(0, 0, 0, 0), 0, 1, 0)));
  EXPECT_TRUE(Add(Circle(At(0, 0, 0, 0), 0, 1, 0)));
  // The radii add up to 3 + 0, so 2.9 m overlaps, while 3 m just touches and is accepted.
  EXPECT_FALSE(Add(Circle(At(2.9, 0, 0, 0), 3, 1, 0))) << "closer than the radii";
  EXPECT_TRUE(Add(Circle(At(3, 0, 0, 0), 3, 1, 0)));
  ClearLayoutObjects();

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Add(Circle(At(10.0 * i, 1, 0, 0), 2, 0, i)));
  // The new checker asks for index 2, which is taken. The old 2 and 3 move up to 3 and 4, and the
  // new one goes into the last slot, hence the order below.
  ASSERT_TRUE(Add(Circle(At(45, 1, 0, 0), 2, 0, 2)));
  EXPECT_EQ(RouteIndexes(), (std::vector<int>{0, 1, 3, 4, 2}));
  EXPECT_EQ(CountRouteCheckers(), 5);
  // Removing checker 1 of 0..4.
  LayoutObject one = LayoutCircles[1].Record;
  ASSERT_TRUE(RemoveLayoutObject(one));
  // The indexes above 1 each drop by one: 3, 4, 2 become 2, 3, 1, with no gap left.
  EXPECT_EQ(RouteIndexes(), (std::vector<int>{0, 2, 3, 1}));
  ClearLayoutObjects();

  // Radius 0 on a grid of 1.5 m cannot overlap, and restricted areas need no route index, so only
  // the count limit is tested.
  for (int i = 0; i < MaxLayoutCircles; ++i)
    ASSERT_TRUE(Add(Circle(At(1.5 * (i / 4), 1.5 * (i % 4) - 2, 0, 0), 0, 1, 0))) << i;
  EXPECT_FALSE(Add(Circle(At(160, 0, 0, 0), 0, 1, 0))) << "the 97th circle";
  EXPECT_EQ(LayoutCircleCount, MaxLayoutCircles);
}

TEST_F(LayoutTest, RouteCheckSaysWhatIsMissing) {
  // The count is the finish line plus the checkpoints, and it is 0 as soon as the route is
  // incomplete. The last case shows that the order of placing does not matter.
  struct Case {
    std::vector<int> gates;  // checkpoint numbers, 0 the finish
    int count;
    std::vector<std::string> said;
  } cases[] = {
      {{}, 0, {}},  // the track's own timing lines stand
      {{1, 2}, 0, {"No finish line - laps will not be timed"}},
      {{0}, 0, {"Finish line but no checkpoints"}},
      {{0, 1, 3}, 0, {"Checkpoint 2 not found"}},
      {{0, 2, 3}, 0, {"Checkpoint 1 not found"}},
      {{0, 1}, 2, {"Autocross : 1 checkpoint"}},
      {{0, 1, 2}, 3, {"Autocross : 2 checkpoints"}},
      {{0, 3, 1, 2}, 4, {"Autocross : 3 checkpoints"}},
  };
  for (const Case& c : cases) {
    // Both passes must give the same route. The argument only decides whether the result is also
    // told to the player.
    for (int report = 0; report < 2; ++report) {
      ClearLayoutObjects();
      ClearMessages();
      double y = 10;
      // Each gate has half width 2 and stands 10 m behind the one before, so the intersection
      // check does not refuse it.
      for (int g : c.gates) ASSERT_TRUE(Add(At(y += 10, 0, 0x80 + 8 + g, 0)));
      CheckLayoutRoute(report);
      EXPECT_EQ(LayoutRoute.PointCount, c.count);
      EXPECT_EQ(Messages(), report ? c.said : std::vector<std::string>{}) << c.gates.size();
    }
  }
  // The gates as the car progress reads them: heading 0 faces +y.
  ClearLayoutObjects();
  ASSERT_TRUE(Add(At(20, 0, 0x80 + 8, 0, 128)));
  ASSERT_TRUE(Add(At(40, 0, 0x80 + 12 + 1, 0, 128)));
  ASSERT_TRUE(Add(At(5, 0, 0x80, 0, 192)));
  CheckLayoutRoute(0);
  const RoutePoint& finish = LayoutRoute.Points[0];
  EXPECT_EQ(finish.HalfWidth, 2 << 16);
  EXPECT_EQ(LayoutRoute.Points[1].HalfWidth, 3 << 16);
  // The forward and lateral vectors have length 65536. Heading byte 128 is heading 0, so forward
  // is (0, 1) and lateral has its length along x.
  EXPECT_EQ(finish.ForwardX, 0);
  EXPECT_EQ(finish.ForwardY, 65536);
  EXPECT_EQ(finish.LateralX, 65536);
  EXPECT_TRUE(LayoutRoute.StartPresent);
  // Byte 192 is 64 steps past 128, a quarter turn.
  EXPECT_NEAR(LayoutRoute.StartHeading, Pi / 2, 1e-5);
  // The finish line counts as a checkpoint here, so one numbered gate makes two.
  EXPECT_EQ(Venue->GetCheckpointCount(), 2);
}

// Adds a temporary program folder, a game session and a hook that records outgoing packets.
// Records written to a file can thus be followed through load, packets and blocks back into the
// world.
class LayoutFileTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    Folder.reset(new TempProgramFolder());
    // Writing a file creates the layout folder that the saves need.
    Folder->Write("data/layout/keep", "");
    InitGameSession(1, 0);
    Sent.clear();
    OnlinePacketHook = [](int index, const void* data, int length) {
      // Only packets handed over with index -1 are recorded, and their bytes are copied because
      // the test reads them after the call has returned.
      if (index == -1) Sent.push_back(std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + length));
    };
  }
  void TearDown() override {
    OnlinePacketHook = nullptr;
    Folder.reset();
    LayoutTest::TearDown();
  }
  // Sends the layout a packet a frame and runs the blocks.
  static void SendAll() {
    // 512 records at 16 to a packet need 32 rounds. The guard ends the loop if the pending count
    // stops falling, so the test fails and does not hang.
    for (int guard = 0; PendingLayoutObjects > 0 && guard < 100; ++guard) SendLayoutPacket();
    RunBlocks();
  }
  static void RunBlocks() {
    // Sends what is queued, then polls repeatedly, so that the edits come back through the
    // receiving path before a test reads the layout.
    SendGameBlock(0);
    for (int i = 0; i < 80; ++i) ProcessIncoming();
  }
  // Lays the cones plus a finish line and one restricted circle, so the record count is cones + 2.
  // The cones go in unchecked, with varied headings so that a mixed-up record would show.
  void MakeLayout(int cones) {
    const int cone = Duplicator("cone", 1);
    for (int i = 0; i < cones; ++i) ASSERT_TRUE(Add(At(60 + 2 * (i / 4), 2 * (i % 4) - 3, 0, cone, i * 7 & 255), 0));
    ASSERT_TRUE(Add(At(30, 0, 0x80 + 12, 0)));
    ASSERT_TRUE(Add(Circle(At(20, 0, 0, 0), 4, 1, 0)));
  }
  std::string File(const char* name) const { return Folder->Read(std::string("data/layout/") + name + ".lyt"); }

  std::unique_ptr<TempProgramFolder> Folder;
  static std::vector<std::vector<uint8_t>> Sent;
};
std::vector<std::vector<uint8_t>> LayoutFileTest::Sent;

TEST_F(LayoutFileTest, SavedLayoutComesBackByteForByte) {
  MakeLayout(31);
  HostRaceLength = 5;
  ASSERT_TRUE(SaveLayout("GV1_test", nullptr));
  EXPECT_EQ(LayoutStatus, 1);
  EXPECT_STREQ(LayoutName, "GV1_test");
  const std::string first = File("GV1_test");
  // A 12-byte header and 8 bytes for each of the 33 records, 276 in all.
  ASSERT_EQ(first.size(), 12u + 8 * 33);
  // The length is given because the text holds a zero byte. The eighth byte is the version, 250.
  EXPECT_EQ(first.substr(0, 8), std::string("KVOLYT\0\xFA", 8));
  EXPECT_EQ((uint8_t)first[10], 5);

  Sent.clear();
  // Loading reads the file and queues its records, and the laps and status are set before a packet
  // has gone out.
  ASSERT_TRUE(LoadLayout("GV1_test", 0));
  EXPECT_EQ(LayoutStatus, 2);
  EXPECT_EQ(LayoutLaps, 5);
  EXPECT_EQ(PendingLayoutObjects, 33);
  SendAll();
  // The clear, then 16, 16 and 1 records; the last marked.
  ASSERT_GE(Sent.size(), 4u);
  // Packet 45 with action 2 clears the layout. It must come first, or the records would be added
  // on top of the old ones.
  EXPECT_EQ(Sent[0][0], 45);
  EXPECT_EQ(Sent[0][1], 2);
  const int counts[] = {16, 16, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Sent[1 + i][0], 46);
    EXPECT_EQ(Sent[1 + i][1], counts[i]);
    EXPECT_EQ(Sent[1 + i][2], i == 2 ? 1 : 0);
    // The size is fixed at 4 + 16 * 8 bytes, even for the last packet with its single record.
    EXPECT_EQ(Sent[1 + i].size(), 132u);
  }
  EXPECT_EQ(CountLayoutRecords(), 33);
  ASSERT_TRUE(SaveLayout("GV1_again", nullptr));
  // Equal bytes show that neither the order nor the rounding shifts on a trip through file,
  // packets and world.
  EXPECT_EQ(File("GV1_again"), first);

  // An empty layout sends only the clear.
  ClearLayoutObjects();
  ASSERT_TRUE(SaveLayout("GV1_empty", nullptr));
  Sent.clear();
  ASSERT_TRUE(LoadLayout("GV1_empty", 1));
  EXPECT_EQ(PendingLayoutObjects, 0);
  SendAll();
  ASSERT_EQ(Sent.size(), 1u);
  EXPECT_EQ(Sent[0][0], 45);
}

TEST_F(LayoutFileTest, AReplayCarriesTheLayoutAndLaysItOutAgain) {
  MakeLayout(5);
  const int before = CountLayoutRecords();
  ASSERT_EQ(before, 7);
  BinaryFile out;
  ASSERT_TRUE(out.Create(nullptr, "data\\layout\\replay_body.bin", "KVOTST", 0, 1));
  WriteReplayLayout(out, 9);
  ASSERT_TRUE(out.Close());
  // Skips the file's own 8-byte header to reach what WriteReplayLayout wrote: 4 bytes ahead of the
  // records, then 8 for each.
  const std::string body = Folder->Read("data/layout/replay_body.bin").substr(8);
  ASSERT_EQ(body.size(), 4u + 8 * 7);
  EXPECT_EQ((uint8_t)body[2], 9) << "the race's length";
  ClearLayoutObjects();
  ASSERT_EQ(CountLayoutRecords(), 0);
  BinaryFile in;
  int reserved = 0, version = 0;
  ASSERT_TRUE(in.Open(nullptr, "data\\layout\\replay_body.bin", "KVOTST", &reserved, &version, 1, 0));
  ASSERT_TRUE(ReadReplayLayout(in, 8));
  in.Close();
  // No packets are run here: the objects are in the world as soon as ReadReplayLayout returns.
  EXPECT_EQ(CountLayoutRecords(), before) << "the replay's layout is laid out again";
}

TEST_F(LayoutFileTest, DamagedFilesAreRefusedAndTheLayoutKept) {
  MakeLayout(3);
  ASSERT_TRUE(SaveLayout("GV1_good", nullptr));
  const std::string good = File("GV1_good");
  std::vector<std::string> bad;
  // A cut inside the 12-byte header, or one that leaves part of a record, must be refused. For
  // this file of 52 bytes that makes 47 images.
  for (size_t n = 0; n < good.size(); ++n)
    if (n < 12 || (n - 12) % 8) bad.push_back(good.substr(0, n));  // every cut but between records
  std::string later = good;
  // One above the version that saving writes.
  later[7] = (char)251;
  bad.push_back(later);
  std::string negative = good;
  // Read as a signed 16-bit number, the record count becomes -1.
  negative[8] = (char)0xFF, negative[9] = (char)0xFF;
  bad.push_back(negative);
  std::string beyond = good;
  // The header promises 6 records where 5 are stored.
  beyond[8] = 6;
  bad.push_back(beyond);
  for (const std::string& image : bad) {
    Folder->Write("data/layout/GV1_bad.lyt", image);
    Sent.clear();
    EXPECT_FALSE(LoadLayout("GV1_bad", 0)) << image.size();
    EXPECT_EQ(LayoutStatus, 1);
    EXPECT_STREQ(LayoutName, "GV1_good");
    // No packet at all, not even the clear, so the file is checked in full before the present
    // layout is given up.
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(CountLayoutRecords(), 5);
  }
  // Names that would leave the folder are refused, nothing written.
  for (const char* name : {"../GV1_x", "a/b", "", "GV1_0123456789012345678901234567890"}) {
    EXPECT_FALSE(SaveLayout(name, nullptr)) << name;
    EXPECT_FALSE(LoadLayout(name, 0)) << name;
  }
  EXPECT_EQ(Folder->Read("GV1_x.lyt"), "");
}

TEST_F(LayoutFileTest, AFailedSaveKeepsTheLayoutChangedAndLessonsLoadAtOnce) {
  MakeLayout(2);
  LayoutStatus = 3;
  std::snprintf(LayoutName, sizeof LayoutName, "GV1_before");
  // A folder where the file would go: nothing can replace it.
  Folder->Write("data/layout/GV1_taken.lyt/keep", "");
  EXPECT_FALSE(SaveLayout("GV1_taken", nullptr));
  // Status and name change only after the file is in place, so a failed save still counts as
  // unsaved changes under the old name.
  EXPECT_EQ(LayoutStatus, 3);
  EXPECT_STREQ(LayoutName, "GV1_before");
  EXPECT_EQ(Folder->Read("data/layout/GV1_taken.lyt/keep"), "");

  ASSERT_TRUE(SaveLayout("GV1_lesson", nullptr));
  const std::string image = File("GV1_lesson");
  ClearLayoutObjects();
  Folder->Write("data/lesson/first.lyt", image);
  ASSERT_TRUE(LoadLessonLayout("first"));
  EXPECT_EQ(LayoutStatus, 2);
  EXPECT_STREQ(LayoutName, "first");
  EXPECT_EQ(CountLayoutRecords(), 4) << "added at once, without packets";
  ClearLayoutObjects();
  // The cut falls inside the last record. The three before it are whole, yet none may be added.
  Folder->Write("data/lesson/cut.lyt", image.substr(0, image.size() - 3));
  EXPECT_FALSE(LoadLessonLayout("cut"));
  // Unlike LoadLayout, a failed lesson load leaves no layout name or status behind.
  EXPECT_EQ(LayoutStatus, 0);
  EXPECT_STREQ(LayoutName, "");
  EXPECT_EQ(CountLayoutRecords(), 0) << "a damaged lesson layout adds nothing";
  // That file does exist by now, so the refusal comes from the path in the name.
  EXPECT_FALSE(LoadLessonLayout("../layout/GV1_lesson"));
}

TEST_F(LayoutFileTest, OnlyTheHostsPacketsChangeTheLayout) {
  const int cone = Duplicator("cone", 1);
  InitGameSession(2, 0);
  uint8_t packet[132] = {46, 1, 1, 0};
  const LayoutObject r = At(10, 0, 0, cone);
  std::memcpy(packet + 4, &r, 8);
  // The first byte counts the bytes after it, 138. Byte 6 is the packet's length, and the calls
  // below pass from there: that byte plus 132 make 133.
  uint8_t block[6 + 1 + 132] = {(uint8_t)(sizeof block - 1), 0, 0, 0, 0, 0, 132};
  std::memcpy(block + 7, packet, 132);
  // The first argument is the sending player. The same bytes are ignored from player 1 and carried
  // out from player 0, the host.
  ProcessGameBlock(1, 133, block + 6);
  EXPECT_EQ(CountLayoutRecords(), 0);
  ProcessGameBlock(0, 133, block + 6);
  EXPECT_EQ(CountLayoutRecords(), 1);
  // Out of range: a count above 16, an action above 2.
  packet[1] = 17;
  std::memcpy(block + 7, packet, 132);
  ProcessGameBlock(0, 133, block + 6);
  EXPECT_EQ(CountLayoutRecords(), 1);
  LayoutObject placed{};
  // Packed again from the placed object, so that the record to remove matches what is in the world
  // and not what was asked for.
  PackLayoutObject(&placed, *GetAddedObject(0));
  // An edit is 5 bytes ahead of one 8-byte record: 12 is the number of bytes that follow, 45 the
  // packet and 7 an action that does not exist.
  uint8_t edit[13] = {12, 45, 7, 0, 0};
  std::memcpy(edit + 5, &placed, 8);
  ProcessGameBlock(0, 13, edit);
  EXPECT_EQ(CountLayoutRecords(), 1);
  edit[2] = 1;  // remove
  ProcessGameBlock(1, 13, edit);
  EXPECT_EQ(CountLayoutRecords(), 1);
  ProcessGameBlock(0, 13, edit);
  EXPECT_EQ(CountLayoutRecords(), 0);
}

}  // namespace

// Every generated venue offers each of the editor's object categories, and
// the cones and tyre stacks are movable.
TEST(LayoutContent, EveryVenueOffersEachCategory) {
  std::vector<std::string> venues;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KIVORA_SOURCE_DIR) + "/content/venues")) {
    if (entry.path().extension() != ".txt") continue;
    // The added newline lets the search find a venue line at the very top of the file, while still
    // matching only at the start of a line.
    const std::string text = "\n" + ReadWholeFile(entry.path().string());
    const size_t at = text.find("\nvenue ");
    ASSERT_NE(at, std::string::npos) << entry.path();
    // 7 is the length of the searched text. If the name ends the file without a newline, the
    // length becomes huge and substr stops at the end.
    venues.push_back(text.substr(at + 7, text.find('\n', at + 7) - at - 7));
  }
  ASSERT_GE(venues.size(), 2u);
  for (const std::string& name : venues) {
    std::unique_ptr<World> w = LoadGameVenue(name.c_str(), 1, 0, 0);
    ASSERT_TRUE(w) << name;
    // The venue is destroyed at the end of each round, so the global must not go on pointing at
    // it.
    CurrentWorld = nullptr;
    int offered[4] = {}, movable[4] = {};
    for (int i = 0; i < w->DuplicatorCount; ++i) {
      const int c = LayoutCategoryOf(w->Duplicators[i]);
      // A negative category means the editor does not offer the duplicator. It must be skipped
      // before it is used as an array index.
      if (c < 0) continue;
      ++offered[c];
      movable[c] += w->Duplicators[i].Flags[1] != 0;
    }
    for (int c = 0; c < 4; ++c) EXPECT_GT(offered[c], 0) << name << " category " << c;
    EXPECT_GT(movable[1], 0) << name;
    EXPECT_GT(movable[2], 0) << name;
  }
}
