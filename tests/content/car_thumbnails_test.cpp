// The car selection's generated thumbnails: one picture a car, the car's
// side view in the middle band the grid shows, the plain ground around it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "physics/car_tables.h"
#include "platform/jpeg_decode.h"

TEST(CarThumbnails, EveryCarHasASideViewInTheShownBand) {
  for (int c = 0; c < CAR_COUNT; ++c) {
    SCOPED_TRACE(CarTable[c].Code);
    std::ifstream in(std::string(KIVORA_GAME_DIR) + "/data/pic/x_" + CarTable[c].Code + ".jpg", std::ios::binary);
    ASSERT_TRUE(in) << "the thumbnail is built";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    int w = 0, h = 0;
    uint8_t* pixels = DecodeJpeg((const uint8_t*)data.data(), data.size(), 1024, &w, &h);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    // Rows of the shown band (v 0.3 to 0.7) hold the car, the rest only the ground.
    auto painted = [&](int y0, int y1) {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = pixels + 4 * (y * w + x);
          n += abs(p[0] - 24) + abs(p[1] - 26) + abs(p[2] - 30) > 60;
        }
      return n;
    };
    EXPECT_GT(painted(77, 179), 2000);
    EXPECT_EQ(painted(0, 70), 0);
    EXPECT_EQ(painted(186, 256), 0);
    free(pixels);
  }
}
