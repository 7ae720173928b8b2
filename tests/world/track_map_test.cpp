// The track map reader: the nodes and the lap length they give; a damaged
// map is empty with length 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "frame/binary_file.h"
#include "test_support/temp_folder.h"
#include "world/track_map.h"

namespace {

void PutInt(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void PutFloat(std::string& s, float v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// A square of side `side` metres, one node at each corner, heading round it.
std::string SquareMap(float side, int count = 4, float bad = 0.0f) {
  // The explicit length keeps the two zero bytes; without it the string would end after six
  // characters.
  std::string s("KVOPTH\0\0", 8);
  // Only the header takes the count. Four nodes of 40 bytes always follow, so any other count
  // disagrees with the data.
  PutInt(s, count);
  PutInt(s, 7);
  const float corners[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (int i = 0; i < 4; ++i) {
    for (float c : corners[i]) PutInt(s, (int32_t)(c * 65536.0f));
    PutInt(s, 0);
    // The bad value goes into a single float of the third node, so a reader has to check more than
    // the positions.
    for (int k = 0; k < 7; ++k) PutFloat(s, i == 2 && k == 4 ? bad : 1.0f);
  }
  return s;
}

}  // namespace

TEST(TrackMap, NodesAndTheClosedLengthAreRead) {
  TempProgramFolder folder;
  folder.Write("data/smx/GV1.pth", SquareMap(100));
  char path[64];
  TrackMapPath(path, sizeof path, "GV", 1);
  EXPECT_STREQ(path, "data\\smx\\GV1.pth");
  TrackMap map;
  ASSERT_EQ(LoadTrackMap(path, &map), 1);
  EXPECT_EQ(map.NodeCount, 4);
  EXPECT_EQ(map.Kept, 7);
  // Four sides of 100 m; without the side from the last node back to the first it would be 300.
  EXPECT_NEAR(map.Length, 400.0f, 0.01f) << "the closing side counts";
  // Points holds x, y pairs, so index 4 is the x of node 2, the corner (100, 100).
  EXPECT_FLOAT_EQ(map.Points[2 * 2], 100.0f);
}

TEST(TrackMap, DamagedMapsAreEmpty) {
  const std::string whole = SquareMap(100);
  // An empty file string means that no file is written. The huge count times 40 bytes does not fit
  // in 32 bits, so a size check that wraps could let it through.
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"missing", ""},
      {"cut in the last node", whole.substr(0, whole.size() - 3)},
      {"a count past the bytes", SquareMap(100, 5)},
      {"a huge count", SquareMap(100, 0x7fffffff)},
      {"a negative count", SquareMap(100, -4)},
      {"no nodes", SquareMap(100, 0)},
      {"not finite", SquareMap(100, 4, NAN)},
      {"infinite", SquareMap(100, 4, INFINITY)},
      {"wrong magic", "KVOPTX" + whole.substr(6)},
  };
  for (const Case& c : cases) {
    TempProgramFolder folder;
    if (!c.file.empty()) folder.Write("data/smx/GV1.pth", c.file);
    // A fresh map for each case, so no result carries over from the one before.
    TrackMap map;
    EXPECT_EQ(LoadTrackMap("data\\smx\\GV1.pth", &map), 0) << c.what;
    EXPECT_EQ(map.NodeCount, 0) << c.what;
    EXPECT_EQ(map.Length, 0.0f) << c.what;
    EXPECT_EQ(map.Points, nullptr) << c.what;
  }
}
