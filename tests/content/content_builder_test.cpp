// The content builder as the build runs it: the same bytes on every run, and
// pictures the texture loader can take.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <stb/stb_image.h>

#include <algorithm>

#include "test_support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the builder program twice into separate temporary folders and compares the two trees, first
// with each other and then with the build's own output. A tree is held as a map from relative path
// to whole contents, so files under different roots meet by key. The two picture tests run no
// builder; they read what is already in KIVORA_GAME_DIR, which must therefore be filled
// beforehand.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), root).string()] = bytes.str();
  }
  return files;
}

int RunBuilder(const std::string& gameFolder) {
  // Each path stands in single quotes for the shell, so spaces are fine but a path must not
  // contain a single quote.
  std::string cmd = std::string("'") + KIVORA_BINARY_DIR + "/kivora_content' '" + KIVORA_SOURCE_DIR + "/content' '" +
                    gameFolder + "' >/dev/null 2>&1";
  int raw = system(cmd.c_str());
  // The result of system is a wait status that has to be unpacked: on Linux an exit code of 3
  // arrives as 768. Anything but a normal exit becomes -1, so it cannot pass for success.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

TEST(ContentBuilder, WritesTheSameBytesOnEveryRun) {
  TempProgramFolder first, second;
  ASSERT_EQ(RunBuilder(first.Path()), 0);
  ASSERT_EQ(RunBuilder(second.Path()), 0);
  auto a = FilesBelow(first.Path()), b = FilesBelow(second.Path());
  for (const char* name : {"data/abc/kvo.abc", "data/abc/DejaVu-LICENSE.txt", "data/pic/BUTT.raw",
                           "data/pic/BUTTALPHA.raw", "data/pic/SMLB.raw", "data/pic/SMLBALPHA.raw",
                           "data/engine/PDA_default.eng", "data/engine/VNT_default.eng"})
    EXPECT_TRUE(a.count(name)) << name;
  ASSERT_EQ(a.size(), b.size());
  // Equal sizes were asserted above, so walking one map is enough to find a renamed file.
  // Comparing inside EXPECT_TRUE keeps binary contents out of the failure message.
  for (const auto& [name, bytes] : a) EXPECT_TRUE(b[name] == bytes) << name << " differs between runs";
  // And the build's own data are the same.
  auto built = FilesBelow(KIVORA_GAME_DIR);
  // One way only: the build's folder may hold further files.
  for (const auto& [name, bytes] : a) EXPECT_TRUE(built[name] == bytes) << name;
}

TEST(ContentBuilder, PanelPicturesAreSquareBevelsWithRoundedCorners) {
  auto files = FilesBelow(KIVORA_GAME_DIR);
  for (auto [name, side] : {std::pair{"BUTT", 128}, std::pair{"SMLB", 32}}) {
    SCOPED_TRACE(name);
    const std::string& colour = files[std::string("data/pic/") + name + ".raw"];
    const std::string& alpha = files[std::string("data/pic/") + name + "ALPHA.raw"];
    // Raw pictures have no header: side 128 means 49152 colour bytes and 16384 alpha bytes.
    ASSERT_EQ(colour.size(), (size_t)(side * side * 3));
    ASSERT_EQ(alpha.size(), (size_t)(side * side));
    auto a = [&](int x, int y) { return (unsigned char)alpha[(size_t)(y * side + x)]; };
    auto grey = [&](int x, int y) { return (unsigned char)colour[(size_t)(y * side + x) * 3]; };
    EXPECT_EQ(a(0, 0), 0);                  // the corner is cut away
    EXPECT_EQ(a(side / 2, 0), 255);         // the edge is solid
    EXPECT_GT(a(side / 2, side / 2), 128);  // the face is mostly solid
    // Compares one pixel in from each edge, rows 1 and 126 for side 128.
    EXPECT_GT(grey(side / 2, 1), grey(side / 2, side - 2));  // lit from above
    EXPECT_GT(grey(1, side / 2), grey(side - 2, side / 2));  // and from the left
  }
}

TEST(ContentBuilder, MenuBackdropsAreMidToneSoBlackAndWhiteTextsRead) {
  // The screens that name a backdrop; each has its picture.
  for (const char* screen : {"options", "track", "garage", "setup", "multi"}) {
    SCOPED_TRACE(screen);
    const std::string path = std::string(KIVORA_GAME_DIR) + "/data/pic/bkg_" + screen + ".jpg";
    int w = 0, h = 0, n = 0;
    unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(rgb, nullptr) << path;
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    int darkest = 255, lightest = 0;
    for (int i = 0; i < w * h; ++i) {
      // The weights add up to 100, so luma stays within 0 to 255: (200, 100, 50) gives 12450 / 100
      // = 124.
      const int luma = (rgb[i * 3] * 30 + rgb[i * 3 + 1] * 59 + rgb[i * 3 + 2] * 11) / 100;
      darkest = std::min(darkest, luma);
      lightest = std::max(lightest, luma);
    }
    stbi_image_free(rgb);
    EXPECT_GE(darkest, 70);
    EXPECT_LE(lightest, 200);
  }
}
