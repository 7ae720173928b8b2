// Texture files through the recording device: every format, the DXT cache,
// damaged pictures and the record rules.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "frame/config_keys.h"
#include "graphics/dds_files.h"
#include "graphics/materials.h"
#include "graphics/raw_images.h"
#include "graphics/texture_files.h"
#include "graphics/texture_images.h"
#include "graphics/textures.h"
#include "test_support/replacement_leftovers.h"

namespace {

// The iterator range keeps zero bytes, so binary pictures pass through unshortened.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A colour image whose pixel (x, y) is (4x, 4y, 128) and an alpha image with
// holes (alpha 0) in its left half.
std::string ColourFile(int side) {
  // A side of 64 reaches 63 * 4 = 252. On a larger side the cast to char wraps, so column 64 is 0
  // again; tests with bigger pictures must not expect a steady gradient in red and green.
  std::string s;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) s += {(char)(x * 4), (char)(y * 4), (char)128};
  return s;
}
std::string AlphaFile(int side) {
  // One byte per pixel and no header. The hole ends exactly at side / 2: for side 64, columns 0 to
  // 31 are 0 and columns 32 to 63 are 255.
  std::string s;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) s += (char)(x < side / 2 ? 0 : 255);
  return s;
}

// Pixels (bytes red, green, blue, alpha) of level 0 of a device texture.
std::vector<uint8_t> LevelPixels(const GpuTexture* t, int level = 0) {
  const GpuSurfaceDesc& d = t->levels[level]->desc;
  std::vector<uint8_t> out;
  // Block-compressed levels have no bytes for a single pixel, so the whole level is decoded at
  // once.
  if (IsDxtFormat(t->format)) {
    DecompressLevel(t->pixels[level].data(), d.Width, d.Height, t->format, &out);
    return out;
  }
  // Rows are read as tightly packed, with no padding between them.
  for (uint32_t i = 0; i < d.Width * d.Height; i++) {
    const uint8_t* p = &t->pixels[level][i * (t->format == FMT_A8R8G8B8 ? 4 : 2)];
    // Pixels are stored low byte first, so in the 32-bit format p[0] is blue and p[3] is alpha.
    uint32_t v = t->format == FMT_A8R8G8B8 ? p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24 : p[0] | p[1] << 8;
    uint8_t r, g, b, a;
    // Narrow colour channels are widened by a shift alone, so full white reads 248 from five bits
    // and 240 from four. Expected values in the tests rely on this.
    switch (t->format) {
      case FMT_A8R8G8B8: r = v >> 16, g = v >> 8, b = v, a = v >> 24; break;
      case FMT_A1R5G5B5: r = (v >> 10 & 31) << 3, g = (v >> 5 & 31) << 3, b = (v & 31) << 3, a = v >> 15 ? 255 : 0; break;
      // Alpha is multiplied by 17 instead of shifted, so 15 gives 255 and 8 gives 136, while a
      // colour of 15 gives 240.
      case FMT_A4R4G4B4: r = (v >> 8 & 15) << 4, g = (v >> 4 & 15) << 4, b = (v & 15) << 4, a = (v >> 12) * 17; break;
      // Any other format is read as R5G6B5. Red needs no mask because v holds only 16 bits here.
      default: r = (v >> 11) << 3, g = (v >> 5 & 63) << 2, b = (v & 31) << 3, a = 255; break;
    }
    out.insert(out.end(), {r, g, b, a});
  }
  return out;
}

// The loader's settings are globals that outlive a test, so each test starts from the same values:
// no compression, no half resolution, DXT available. A test changes only what it is about.
class TextureFilesTest : public RecordingDeviceTest {
 protected:
  void SetUp() override {
    RecordingDeviceTest::SetUp();
    CompressTextures = 0;
    NoMipMaps = 0;
    DxtSupported = 1;
    TexturePathMode = 0;
    Config::HalfTexRes = 0;
  }
  void TearDown() override {
    // Compression goes back to 1 here, unlike the 0 that SetUp chooses for these tests.
    CompressTextures = 1;
    Config::HalfTexRes = 0;
    RecordingDeviceTest::TearDown();
  }
  bool Exists(const std::string& relative) { return std::filesystem::exists(folder_.Path() + "/" + relative); }
};

// One load: the texture name and the compression setting go in; the device format, alpha reference
// and side are what must come out.
struct FormatCase {
  const char* name;  // texture name
  int compress;
  uint32_t format;
  uint8_t alphaRef;
  int side;
};

TEST_F(TextureFilesTest, EveryRawKindRoundTripsUncompressedAndThroughItsCache) {
  // The plain colour file is shared: each suffixed name takes its colour from wall.raw and its
  // alpha from its own file.
  folder_.Write("data/pic/wall.raw", ColourFile(64));
  for (const char* suffix : {"ATEST", "ALP15", "ALPHA", "ALP24"}) folder_.Write(std::string("data/pic/wall") + suffix + ".raw", AlphaFile(64));
  // The uncompressed cases must come first. A compressed case leaves a file in data/dds, and the
  // check that no cache exists would then fail for an uncompressed case of the same name.
  const FormatCase cases[] = {
      {"wall", 0, FMT_R5G6B5, 0, 64},        {"wallATEST", 0, FMT_A1R5G5B5, 128, 64},
      {"wallALP15", 0, FMT_A1R5G5B5, 0, 64}, {"wallALPHA", 0, FMT_A4R4G4B4, 0, 64},
      {"wallALP24", 0, FMT_A8R8G8B8, 0, 64}, {"wall", 1, FMT_DXT1, 0, 64},
      {"wallATEST", 1, FMT_DXT1, 128, 64},   {"wallALPHA", 1, FMT_DXT3, 0, 64},
      {"wallALP24", 1, FMT_DXT3, 0, 64},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.compress ? " compressed" : ""));
    CompressTextures = c.compress;
    // Names repeat with a different compression setting, so the earlier texture has to go before
    // the name is loaded again.
    ReleaseTextures(1);
    Texture* t = GetTexture(c.name, FMT_R5G6B5);
    ASSERT_NE(t, DefaultTexture);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->texture->format, c.format);
    EXPECT_EQ(t->width, c.side);
    EXPECT_EQ(t->alphaRef, c.alphaRef);
    EXPECT_EQ(t->mipLevels, 7);  // 64 down to 1
    EXPECT_EQ(Exists(std::string("data/dds/") + c.name + ".dds"), c.compress != 0);
    std::vector<uint8_t> p = LevelPixels(t->texture);
    // "wall" has four letters; a longer name carries an alpha suffix.
    bool alpha = strlen(c.name) > 4;
    // Columns 3 and 12 lie in the hole, column 50 in the opaque half, all well away from the edge
    // at 32.
    for (int y : {5, 40})
      for (int x : {3, 12, 50}) {
        const uint8_t* q = &p[(y * 64 + x) * 4];
        // Only the side of 128 is compared, because the formats keep one, four or eight bits of
        // alpha.
        if (alpha) {
          EXPECT_EQ(q[3] >= 128, x >= 32) << x << "," << y;
        }
        if (c.format == FMT_DXT1 && alpha && x < 32) continue;  // a hole holds no colour
        // Cutting a channel to four bits can lose up to 15: a red of 12 reads back as 0. Block
        // compression is allowed slightly more.
        int tolerance = c.compress ? 20 : 17;
        EXPECT_NEAR(q[0], x * 4, tolerance) << x << "," << y;
        EXPECT_NEAR(q[1], y * 4, tolerance) << x << "," << y;
        EXPECT_NEAR(q[2], 128, tolerance);
      }
  }
}

TEST_F(TextureFilesTest, AlphaFileWithoutColourIsWhiteAndSizesMustAgree) {
  folder_.Write("data/pic/glowALPHA.raw", AlphaFile(16));
  Texture* t = GetTexture("glowALPHA", FMT_R5G6B5);
  ASSERT_NE(t->texture, nullptr);
  std::vector<uint8_t> p = LevelPixels(t->texture);
  // Row 3, column 12 is in the right half, where the alpha file holds 255.
  EXPECT_EQ(p[(3 * 16 + 12) * 4], 240);  // white in four bits
  EXPECT_EQ(p[(3 * 16 + 12) * 4 + 3], 255);
  // A 16 x 16 alpha file beside a 32 x 32 colour file belongs to another picture.
  folder_.Write("data/pic/odd.raw", ColourFile(32));
  folder_.Write("data/pic/oddALPHA.raw", AlphaFile(16));
  Texture* bad = nullptr;
  // The pointer starts as null, so the next check shows that a failed load still sets it, to the
  // default texture.
  EXPECT_EQ(LoadTextureByName("oddALPHA", FMT_R5G6B5, &bad), -1);
  EXPECT_EQ(bad, DefaultTexture);
}

TEST_F(TextureFilesTest, RawImageSizes) {
  folder_.Write("data/pic/big.raw", ColourFile(128));
  uint8_t* pixels;
  int side, kind, test, alp24;
  uint8_t average[4];
  ASSERT_EQ(LoadRawImage(&pixels, "data\\pic\\big.raw", &side, &kind, &test, &alp24, 4096, 0, average), 0);
  EXPECT_EQ(side, 128);
  EXPECT_EQ(kind, 0);
  // Blue is 128 in every pixel of the file, so its mean is exact whatever the size.
  EXPECT_EQ(average[2], 128);
  EXPECT_EQ(average[3], 0);
  // After a successful load the caller owns the buffer. It must be released before the same
  // pointer is passed to the next load.
  FreeRawImage(pixels);
  ASSERT_EQ(LoadRawImage(&pixels, "data\\pic\\big.raw", &side, &kind, &test, &alp24, 32, 1, average), 0);
  EXPECT_EQ(side, 32);  // halved once, then down to the limit
  FreeRawImage(pixels);
  folder_.Write("data/pic/tiny.raw", ColourFile(16));
  ASSERT_EQ(LoadRawImage(&pixels, "data\\pic\\tiny.raw", &side, &kind, &test, &alp24, 4096, 1, average), 0);
  EXPECT_EQ(side, 16);  // 16 is never halved
  FreeRawImage(pixels);
}

TEST_F(TextureFilesTest, WeightedHalvingIgnoresColourUnderHoles) {
  // A 2 x 2 image: one opaque red pixel, one green pixel with alpha 0, and two pixels that are
  // zero throughout.
  uint8_t p[16] = {200, 0, 0, 255, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // With weighting on, only the opaque pixel counts for colour: 200 * 255 / 255 = 200, and the
  // hidden green adds nothing. The return value is the new side.
  EXPECT_EQ(HalveImage(p, 2, 1), 1);
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[1], 0);
  // Alpha itself is a plain mean: 255 / 4, cut to 63.
  EXPECT_EQ(p[3], 63);
  // Halving overwrites its input, so the unweighted run needs a fresh copy. It gives 200 / 4 = 50
  // and 100 / 4 = 25.
  uint8_t q[16] = {200, 0, 0, 255, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  HalveImage(q, 2, 0);
  EXPECT_EQ(q[0], 50);
  EXPECT_EQ(q[1], 25);
}

TEST_F(TextureFilesTest, DamagedPicturesGiveTheDefaultTextureAndNothingHalfMade) {
  std::vector<uint8_t> rgb(32 * 32 * 3, 90);
  std::vector<uint8_t> jpeg;
  // The writer may hand over its output in several pieces, so the callback appends to the vector
  // passed as context.
  stbi_write_jpg_to_func([](void* c, void* d, int n) { auto* v = (std::vector<uint8_t>*)c; v->insert(v->end(), (uint8_t*)d, (uint8_t*)d + n); },
                         &jpeg, 32, 32, 3, rgb.data(), 90);
  // An 8 x 8 DXT1 level has four blocks of 8 bytes, hence 32.
  std::vector<uint8_t> dds = BuildDdsFile(FMT_DXT1, 8, 8, {std::vector<uint8_t>(32, 0)});
  // The sizes are chosen closely. 49151 is one byte short of 128 x 128 x 3, and 24 x 24 x 3 has a
  // whole side that is no power of two. The cut DDS keeps its 128-byte header and 12 of its 32
  // block bytes.
  struct Damaged {
    const char* file;
    std::string bytes;
    int error;
  } cases[] = {
      {"short.raw", std::string(49151, 'x'), -1},
      {"notsquare.raw", std::string(3 * 24 * 24, 'x'), -1},
      {"cut.jpg", Bytes(jpeg).substr(0, 40), -3},
      {"png.jpg", "\x89PNG\r\n\x1a\n rest of a picture", -3},
      {"cut.dds", Bytes(dds).substr(0, 140), -3},
      {"empty.bmp", "", -3},
  };
  // Compression is on so that a cache file could be written; otherwise the checks for leftover
  // files would prove nothing.
  CompressTextures = 1;
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.file);
    folder_.Write(std::string("data/pic/") + c.file, c.bytes);
    std::string name = c.file;
    // Raw pictures are asked for without their extension, the other kinds with it.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".raw") name.resize(name.size() - 4);
    Texture* t = nullptr;
    EXPECT_EQ(LoadTextureByName(name.c_str(), FMT_R5G6B5, &t), c.error);
    EXPECT_EQ(t, DefaultTexture);
    // The record stays without a texture; no cache file is left.
    Texture* record = FindTexture(name.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, nullptr);
    EXPECT_FALSE(Exists("data/dds/" + name + ".dds"));
    EXPECT_FALSE(ReplacementLeftBehind(folder_.Path() + "/data/dds/" + name + ".dds"));
  }
  Texture* missing = nullptr;
  // A file that is absent gives -2, distinct from -3 for one that is present but unreadable.
  EXPECT_EQ(LoadTextureByName("nothing.jpg", FMT_R5G6B5, &missing), -2);
  // A material is still made for an absent picture, and it draws with the default texture.
  Material* m = GetMaterial("alsonothing", 0, 0, 1, 0, nullptr);
  EXPECT_EQ(m->texture, DefaultTexture);
}

TEST_F(TextureFilesTest, JpegBmpAndDdsPictures) {
  // Width and height differ, so a mix-up of the two would show. The single flat colour keeps JPEG
  // loss small.
  std::vector<uint8_t> rgb(64 * 32 * 3);
  for (int i = 0; i < 64 * 32; i++) rgb[i * 3] = 200, rgb[i * 3 + 1] = 40, rgb[i * 3 + 2] = 90;
  auto sink = [](void* c, void* d, int n) { auto* v = (std::vector<uint8_t>*)c; v->insert(v->end(), (uint8_t*)d, (uint8_t*)d + n); };
  std::vector<uint8_t> jpeg, bmp;
  stbi_write_jpg_to_func(sink, &jpeg, 64, 32, 3, rgb.data(), 95);
  stbi_write_bmp_to_func(sink, &bmp, 64, 32, 3, rgb.data());
  folder_.Write("data/pic/bkg_a.jpg", Bytes(jpeg));
  folder_.Write("data/pic/b.bmp", Bytes(bmp));
  // A 32-bit uncompressed DDS file with alpha, written by hand.
  std::vector<uint8_t> dds = BuildDdsFile(FMT_DXT5, 8, 8, {});
  dds[80] = 0x41, dds[81] = 0, dds[84] = dds[85] = dds[86] = dds[87] = 0;  // RGB with alpha, no four-character code
  dds[88] = 32;
  // Written as red, green, blue, alpha from offset 92. Read low byte first, these masks put blue
  // in the first byte of a pixel, which is the order of the data appended below.
  const uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  for (int i = 0; i < 4; i++) memcpy(&dds[92 + 4 * i], &masks[i], 4);
  for (int i = 0; i < 64; i++) dds.insert(dds.end(), {90, 40, 200, 77});  // bytes b, g, r, a
  folder_.Write("data/pic/sky.dds", Bytes(dds));
  // A DXT5 file of one opaque grey block per level.
  std::vector<uint8_t> block(16, 0);
  // Alpha is 128 as well, so the block is half transparent; the table expects 128 for it.
  std::vector<uint8_t> grey(8 * 8 * 4, 128);
  std::vector<uint8_t> level0;
  CompressPixels(grey.data(), 8, 8, FMT_DXT5, &level0);
  folder_.Write("data/pic/grey.dds", Bytes(BuildDdsFile(FMT_DXT5, 8, 8, {level0})));
  struct Picture {
    const char* name;
    int compress;
    // The format asked for. With 0 the picture decides: sky.dds becomes 32-bit and grey.dds stays
    // DXT5.
    int format;
    uint32_t made;
    int width, height;
    // Expected values are as LevelPixels reads them back: an alpha of 128 in four bits is 8, and 8
    // * 17 = 136.
    uint8_t red, alpha;
  } cases[] = {
      {"bkg_a.jpg", 0, FMT_R5G6B5, FMT_R5G6B5, 64, 32, 200, 255},
      {"bkg_a.jpg", 1, FMT_R5G6B5, FMT_DXT1, 64, 32, 200, 255},
      {"b.bmp", 0, FMT_A8R8G8B8, FMT_A8R8G8B8, 64, 32, 200, 255},
      {"sky.dds", 0, 0, FMT_A8R8G8B8, 8, 8, 200, 77},
      {"grey.dds", 0, 0, FMT_DXT5, 8, 8, 128, 128},
      {"grey.dds", 0, FMT_A4R4G4B4, FMT_A4R4G4B4, 8, 8, 128, 136},
  };
  for (const Picture& c : cases) {
    SCOPED_TRACE(c.name);
    CompressTextures = c.compress;
    ReleaseTextures(1);
    Texture* t = nullptr;
    ASSERT_EQ(LoadTextureByName(c.name, c.format, &t), 0);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->texture->format, c.made);
    EXPECT_EQ(t->width, c.width);
    EXPECT_EQ(t->height, c.height);
    EXPECT_GT(t->mipLevels, 1);
    std::vector<uint8_t> p = LevelPixels(t->texture);
    // Row 3, column 5 exists in the 8 x 8 pictures as well as in the 64 x 32 ones.
    EXPECT_NEAR(p[(3 * c.width + 5) * 4], c.red, 9);
    EXPECT_NEAR(p[(3 * c.width + 5) * 4 + 3], c.alpha, 9);
  }
}

TEST_F(TextureFilesTest, RawCacheIsWrittenOnceAndReused) {
  folder_.Write("data/pic/road.raw", ColourFile(64));
  CompressTextures = 1;
  Texture* t = GetTexture("road", FMT_R5G6B5);
  ASSERT_EQ(t->texture->format, (uint32_t)FMT_DXT1);
  std::string cache = folder_.Read("data/dds/road.dds");
  ASSERT_GT(cache.size(), 128u);
  DdsImage image;
  ASSERT_EQ(ParseDdsImage((const uint8_t*)cache.data(), cache.size(), &image), 0);
  EXPECT_EQ(image.levels.size(), 7u);  // the whole chain is kept
  // Without its picture the texture still loads, from the cache.
  std::filesystem::remove(folder_.Path() + "/data/pic/road.raw");
  ReleaseTextures(1);
  t = GetTexture("road", FMT_R5G6B5);
  ASSERT_NE(t->texture, nullptr);
  EXPECT_EQ(t->texture->format, (uint32_t)FMT_DXT1);
  EXPECT_EQ(t->mipLevels, 7);
  // Loading from the cache must leave its bytes untouched.
  EXPECT_EQ(folder_.Read("data/dds/road.dds"), cache);
  // Each level is the 2 x 2 mean of the one above.
  std::vector<uint8_t> top = LevelPixels(t->texture, 0), next = LevelPixels(t->texture, 1);
  // Pixel (9, 5) of level 1 covers columns 18 and 19 of rows 10 and 11. Red depends on the column
  // alone, so one row is enough: (72 + 76) / 2 = 74, give or take compression loss.
  EXPECT_NEAR(next[(5 * 32 + 9) * 4], (top[(10 * 64 + 18) * 4] + top[(10 * 64 + 19) * 4]) / 2, 12);
  // Under half resolution the cache gives its second level.
  Config::HalfTexRes = 1;
  ReleaseTextures(1);
  t = GetTexture("road", FMT_R5G6B5);
  EXPECT_EQ(t->width, 32);
  EXPECT_EQ(t->mipLevels, 6);
  // Without compressed textures on the device the cache is decoded.
  Config::HalfTexRes = 0;
  // The cache file is still DXT1, so it has to be unpacked into the format asked for.
  DxtSupported = 0;
  ReleaseTextures(1);
  t = GetTexture("road", FMT_R5G6B5);
  EXPECT_EQ(t->texture->format, (uint32_t)FMT_R5G6B5);
  EXPECT_EQ(t->width, 64);
}

TEST_F(TextureFilesTest, AlphaTestedImageFromItsCacheKeepsItsHoles) {
  folder_.Write("data/pic/fence.raw", ColourFile(32));
  folder_.Write("data/pic/fenceATEST.raw", AlphaFile(32));
  CompressTextures = 1;
  GetTexture("fenceATEST", FMT_R5G6B5);
  ReleaseTextures(1);
  // Only the alpha file is removed. The colour file alone could not supply the holes, so they must
  // come from the cache.
  std::filesystem::remove(folder_.Path() + "/data/pic/fenceATEST.raw");
  Texture* t = GetTexture("fenceATEST", FMT_R5G6B5);
  ASSERT_NE(t->texture, nullptr);
  EXPECT_EQ(t->texture->format, (uint32_t)FMT_DXT1);
  EXPECT_EQ(t->alphaRef, 128);
  // Sides 32, 16 and 8. The samples in column 1 and column side - 2 stay clear of the edge in the
  // middle: at side 8 they are columns 1 and 6, in different 4 x 4 blocks.
  for (int level = 0; level < 3; level++) {
    std::vector<uint8_t> p = LevelPixels(t->texture, level);
    int side = 32 >> level;
    EXPECT_EQ(p[(2 * side + 1) * 4 + 3], 0) << level;
    EXPECT_EQ(p[(2 * side + side - 2) * 4 + 3], 255) << level;
  }
}

TEST_F(TextureFilesTest, HalfResolutionRules) {
  Config::HalfTexRes = 1;
  folder_.Write("data/pic/large.raw", ColourFile(256));
  Texture* t = GetTexture("large", FMT_R5G6B5);
  EXPECT_EQ(t->width, 128);
  folder_.Write("data/pic/small.raw", ColourFile(16));
  EXPECT_EQ(GetTexture("small", FMT_R5G6B5)->width, 16);
  // A cache whose header is not square is ignored, and the picture compressed again.
  CompressTextures = 1;
  folder_.Write("data/pic/wide.raw", ColourFile(64));
  // The planted cache has all the block data its header calls for, so its shape is the only thing
  // that sets it apart.
  std::vector<uint8_t> blocks(DxtLevelSize(FMT_DXT1, 512, 256), 0);
  folder_.Write("data/dds/wide.dds", Bytes(BuildDdsFile(FMT_DXT1, 512, 256, {blocks})));
  t = GetTexture("wide", FMT_R5G6B5);
  // The picture's 64 halved; using the planted cache would have given a different width.
  EXPECT_EQ(t->width, 32);
  DdsHeaderFields h;
  std::string cache = folder_.Read("data/dds/wide.dds");
  ASSERT_TRUE(ReadDdsHeaderFields((const uint8_t*)cache.data(), cache.size(), &h));
  // The new cache keeps the full 64 although the texture was made at 32, so it still serves when
  // half resolution is turned off.
  EXPECT_EQ(h.width, 64u);
  EXPECT_EQ(h.height, 64u);
}

TEST_F(TextureFilesTest, ImagesInMemoryAreNeitherCachedNorCompressed) {
  CompressTextures = 1;
  // Images in memory have four bytes per pixel, alpha included, unlike the separate raw files.
  std::vector<uint8_t> white(16 * 16 * 4, 255);
  Texture* t = nullptr;
  ASSERT_EQ(LoadTextureFromImage("PLAIN~W.raw", white.data(), 16, &t), 0);
  EXPECT_EQ(t->texture->format, (uint32_t)FMT_R5G6B5);
  // The same pixels get another format because the name ends in ALPHA.
  ASSERT_EQ(LoadTextureFromImage("FONT0ALPHA", white.data(), 16, &t), 0);
  EXPECT_EQ(t->texture->format, (uint32_t)FMT_A4R4G4B4);
  // Not even the cache folder is created, although compression is on.
  EXPECT_FALSE(Exists("data/dds"));
  EXPECT_EQ(PreloadedImage.pixels, nullptr);
  // The same name made again takes the new image.
  std::vector<uint8_t> black(16 * 16 * 4, 0);
  GpuTexture* first = t->texture;
  ASSERT_EQ(LoadTextureFromImage("FONT0ALPHA", black.data(), 16, &t), 0);
  EXPECT_NE(t->texture, first);
  EXPECT_EQ(LevelPixels(t->texture)[3], 0);
  // A side of 0 is refused, and the pointer that held a good texture is set to the default one.
  EXPECT_EQ(LoadTextureFromImage("ODD", white.data(), 0, &t), -1);
  EXPECT_EQ(t, DefaultTexture);
}

TEST_F(TextureFilesTest, NamesPathsAndRecords) {
  folder_.Write("data/pic/ROAD.raw", ColourFile(4));
  Texture* road = GetTexture("ROAD", FMT_R5G6B5);
  int references = road->references;
  // The search ignores case and takes a reference on the record it finds, as the next check shows.
  EXPECT_EQ(FindTexture("Road"), road);
  EXPECT_EQ(road->references, references + 1);
  EXPECT_STREQ(road->sourcePath, "data\\pic\\ROAD.raw");
  // Two bytes per pixel over three levels: 4 x 4 is 32, 2 x 2 is 8 and 1 x 1 is 2.
  EXPECT_EQ(GetTextureMemorySize(road), 32 + 8 + 2);
  EXPECT_GE(GetTextureMemoryTotal(), 42);
  // The file is empty, so the result of the load is not checked; only the path that was chosen
  // matters.
  folder_.Write("data/skins_x/red.jpg", "");
  TexturePathMode = 1;
  Texture* skin = nullptr;
  LoadTextureByName("red", FMT_R5G6B5, &skin);
  EXPECT_STREQ(FindTexture("red")->sourcePath, "data\\skins_x\\red.jpg");
  TexturePathMode = 2;
  // No such file is written: the record keeps the path it tried even when nothing could be loaded.
  LoadTextureByName("lesson1", FMT_R5G6B5, &skin);
  EXPECT_STREQ(FindTexture("lesson1")->sourcePath, "data\\lesson\\lesson1.jpg");
  TexturePathMode = 0;
  // Freeing unregisters the record; the default texture is never deleted.
  road->Free();
  EXPECT_EQ(FindTexture("ROAD"), nullptr);
  // Free only empties and unregisters the record, so the object itself is still to be deleted.
  delete road;
  Texture* before = DefaultTexture;
  DeleteTexture(DefaultTexture);
  EXPECT_EQ(DefaultTexture, before);
  EXPECT_EQ(FindTexture(""), DefaultTexture);
}

TEST_F(TextureFilesTest, MaterialsAreUniqueByValue) {
  folder_.Write("data/pic/wood.raw", ColourFile(8));
  EXPECT_EQ(GetMaterial("", 0, 0, 1, 0, nullptr), DefaultMaterial);
  Material* a = GetMaterial("wood", 0, 0, 1, 0, nullptr);
  // Names of materials ignore case too.
  EXPECT_EQ(GetMaterial("WOOD", 0, 0, 1, 0, nullptr), a);
  Material* b = GetMaterial("wood", 1, 0, 1, 0, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(FindMaterialByName("wood", 1, 0, 1, 0, nullptr), b);
  // A search by name alone must not load or register anything, which the next line confirms for
  // the texture.
  EXPECT_EQ(FindMaterialByName("unloaded", 0, 0, 1, 0, nullptr), nullptr);
  EXPECT_EQ(FindTexture("unloaded"), nullptr);
  // Starting from the texture itself leads to the same material as starting from its name.
  EXPECT_EQ(CreateMaterial(a->texture, 0, 0, 1, 0, nullptr), a);
}

TEST_F(TextureFilesTest, RenderTargetsAcrossAResetAndAFailedRecreation) {
  Texture* target = nullptr;
  ASSERT_EQ(CreateTexture("MIRROR~V", 64, 64, 0, &target, 1, 1, 0), 0);
  EXPECT_EQ(target->texture->format, (uint32_t)FMT_A8R8G8B8);  // no format asked: 32-bit with alpha
  EXPECT_EQ(target->pool, 0);
  Material* m = CreateMaterial(target, 0, 0, 1, 0, nullptr);
  // The device texture goes, while the record stays and is marked for re-creation, so materials
  // pointing to it remain valid.
  InvalidateTextures();
  EXPECT_EQ(target->texture, nullptr);
  EXPECT_EQ(target->recreate, 1);
  EXPECT_EQ(RestoreTextures(), 0);
  EXPECT_NE(target->texture, nullptr);
  // A re-creation that fails keeps the record the material points to.
  InvalidateTextures();
  // A width of 1048576 makes the device refuse the texture.
  target->width = 1 << 20;
  EXPECT_EQ(RestoreTextures(), -1);
  EXPECT_EQ(FindTexture("MIRROR~V"), target);
  EXPECT_EQ(m->texture, target);
  EXPECT_EQ(target->texture, nullptr);
  // A new record whose texture cannot be made is not kept.
  Texture* none = nullptr;
  // Unlike a failed load by name, this failure leaves the pointer null instead of giving the
  // default texture.
  EXPECT_EQ(CreateTexture("HUGE", 1 << 20, 4, FMT_R5G6B5, &none, 0, 1, 0), -1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(FindTexture("HUGE"), nullptr);
}

}  // namespace
