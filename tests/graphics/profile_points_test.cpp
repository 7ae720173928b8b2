/*
 * Feeds ProfilePoints::Read small binary images held in memory and compares its return value, its
 * Count and its Points with a table of cases. Each case lists the 32-bit words that follow the
 * header: a pair count, then the floats as raw bits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/binary_file.h"
#include "graphics/profile_points.h"

// A memory image: the 8-byte header, then the body.
static std::vector<unsigned char> Image(const std::vector<int32_t>& body) {
  std::vector<unsigned char> image = {'K', 'V', 'O', 'T', 'S', 'T', 0, 1};
  for (int32_t v : body) {
    unsigned char b[4];
    memcpy(b, &v, 4);
    image.insert(image.end(), b, b + 4);
  }
  return image;
}

static int32_t Bits(float f) {
  int32_t b;
  memcpy(&b, &f, 4);
  return b;
}

TEST(ProfilePoints, ReadsPairsAndRefusesCountsBeyondTheFile) {
  struct Case {
    std::vector<int32_t> Body;
    int Result, Count;
  } cases[] = {
      {{2, Bits(1.5f), Bits(-2.0f), Bits(3.0f), Bits(4.0f)}, 1, 2},
      {{0}, 1, 0},
      {{3, Bits(1.0f), Bits(2.0f)}, 0, 0},  // two pairs short
      {{-1}, 0, 0},
      {{0x7FFFFFFF}, 0, 0},
      {{}, 0, 0},  // no count at all
  };
  for (const Case& c : cases) {
    // The image is declared before the file that reads it, so its bytes outlive the reader.
    std::vector<unsigned char> image = Image(c.Body);
    BinaryFile f;
    f.OpenMemory(image.data(), (int)image.size(), nullptr, nullptr);
    ProfilePoints p;
    EXPECT_EQ(p.Read(f), c.Result);
    EXPECT_EQ(p.Count, c.Count);
    if (c.Count == 2) {
      // Points is flat with two floats a pair: index 1 is the second value of pair 0 and index 2
      // the first value of pair 1.
      EXPECT_EQ(p.Points[1], -2.0f);
      EXPECT_EQ(p.Points[2], 3.0f);
    } else {
      EXPECT_EQ(p.Points, nullptr);
    }
  }
}
