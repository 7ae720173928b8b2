// Cube textures through the recording device: DDS cube files in both kinds
// of storage, damaged cube files, records made in memory and device resets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_fixture.h"
#include "graphics/d3d_device.h"
#include "graphics/dds_files.h"
#include "graphics/texture_files.h"
#include "graphics/texture_images.h"
#include "graphics/textures.h"

namespace {

// One solid colour (red, green, blue) per face, in file order.
const uint8_t FaceColours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// The faces of a cube file, each with `levels` levels from edge down.
std::vector<std::vector<uint8_t>> FaceLevels(uint32_t format, int edge, int levels) {
  std::vector<std::vector<uint8_t>> out;
  for (int face = 0; face < 6; face++) {
    int side = edge;
    for (int level = 0; level < levels; level++, side = side > 1 ? side / 2 : 1) {
      std::vector<uint8_t> rgba;
      for (int i = 0; i < side * side; i++)
        rgba.insert(rgba.end(), {FaceColours[face][0], FaceColours[face][1], FaceColours[face][2], 255});
      if (IsDxtFormat(format)) {
        std::vector<uint8_t> blocks;
        CompressPixels(rgba.data(), side, side, format, &blocks);
        out.push_back(blocks);
      } else {
        for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);  // stored blue first
        out.push_back(rgba);
      }
    }
  }
  return out;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Red, green, blue of the first pixel of a face level.
std::vector<int> FirstPixel(const GpuTexture* t, int face, int level) {
  const std::vector<uint8_t>& stored = t->pixels[face * t->levelCount + level];
  if (IsDxtFormat(t->format)) {
    const GpuSurfaceDesc& d = t->levels[face * t->levelCount + level]->desc;
    std::vector<uint8_t> rgba;
    DecompressLevel(stored.data(), d.Width, d.Height, t->format, &rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }
  if (t->format == FMT_R5G6B5) {
    int v = stored[0] | stored[1] << 8;
    return {(v >> 11) << 3, (v >> 5 & 63) << 2, (v & 31) << 3};
  }
  return {stored[2], stored[1], stored[0]};  // A8R8G8B8: bytes blue, green, red
}

class CubeTextureTest : public RecordingDeviceTest {
 protected:
  void SetUp() override {
    RecordingDeviceTest::SetUp();
    CompressTextures = 0;
    NoMipMaps = 0;
  }
  void TearDown() override {
    CompressTextures = 1;
    RecordingDeviceTest::TearDown();
  }
};

TEST_F(CubeTextureTest, CubeFilesLoadEveryFaceInOrderWithItsChain) {
  struct Case {
    const char* name;
    uint32_t stored;
    int edge, levels;
    int format;     // asked for, 0 = the file's
    uint32_t made;
  } cases[] = {
      {"dxt1cube.dds", FMT_DXT1, 16, 5, 0, FMT_DXT1},       // whole chain stored
      {"dxt5cube.dds", FMT_DXT5, 16, 2, 0, FMT_DXT5},       // lower levels made from the last stored one
      {"dxt3cube.dds", FMT_DXT3, 8, 1, FMT_R5G6B5, FMT_R5G6B5},
      {"rgbcube.dds", FMT_A8R8G8B8, 8, 4, 0, FMT_A8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Write(std::string("data/pic/") + c.name,
                  Bytes(BuildCubeDdsFile(c.stored, c.edge, c.levels, FaceLevels(c.stored, c.edge, c.levels))));
    Texture* t = nullptr;
    ASSERT_EQ(LoadTextureByName(c.name, c.format, &t), 0);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->cube, 1);
    ASSERT_TRUE(t->texture->IsCube());
    EXPECT_EQ(t->texture->format, c.made);
    EXPECT_EQ(t->width, c.edge);
    EXPECT_EQ(t->height, c.edge);
    int chain = 1;
    for (int e = c.edge; e > 1; e /= 2) chain++;
    EXPECT_EQ((int)t->texture->GetLevelCount(), chain);
    EXPECT_EQ(t->mipLevels, chain);
    for (int face = 0; face < 6; face++)
      for (int level = 0; level < chain; level++) {
        std::vector<int> p = FirstPixel(t->texture, face, level);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], FaceColours[face][k], 8) << "face " << face << " level " << level;
      }
    int faceBytes = 0;
    for (int level = 0; level < chain; level++) {
      GpuSurfaceDesc d;
      ASSERT_EQ(t->texture->GetLevelDesc(level, &d), GPU_OK);
      faceBytes += (int)d.Size;
    }
    EXPECT_EQ(GetTextureMemorySize(t), 6 * faceBytes);  // every face counts
  }
  // A cube file round-trips through its own writer and reader.
  std::vector<std::vector<uint8_t>> faces = FaceLevels(FMT_DXT1, 8, 2);
  std::vector<uint8_t> file = BuildCubeDdsFile(FMT_DXT1, 8, 2, faces);
  DdsImage image;
  ASSERT_EQ(ParseDdsImage(file.data(), file.size(), &image), 0);
  EXPECT_TRUE(image.cube);
  EXPECT_EQ(image.levelsPerFace, 2u);
  EXPECT_EQ(image.levels, faces);
}

TEST_F(CubeTextureTest, DamagedCubeFilesGiveTheDefaultTexture) {
  std::vector<uint8_t> whole = BuildCubeDdsFile(FMT_DXT1, 8, 2, FaceLevels(FMT_DXT1, 8, 2));
  std::vector<uint8_t> fiveFaces = whole;
  fiveFaces[113] &= ~0x80;  // no -Z face
  std::vector<uint8_t> oblong = BuildCubeDdsFile(FMT_DXT1, 8, 1, FaceLevels(FMT_DXT1, 8, 1));
  oblong[12] = 4;  // height 4, width 8
  struct Damaged {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"cutcube.dds", Bytes(whole).substr(0, whole.size() - 1)},  // the last face's last level cut short
      {"halfcube.dds", Bytes(whole).substr(0, 128 + 3 * 40)},      // three faces
      {"fivefaces.dds", Bytes(fiveFaces)},
      {"oblong.dds", Bytes(oblong)},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.file);
    folder_.Write(std::string("data/pic/") + c.file, c.bytes);
    Texture* t = nullptr;
    EXPECT_EQ(LoadTextureByName(c.file, 0, &t), -3);
    EXPECT_EQ(t, DefaultTexture);
    Texture* record = FindTexture(c.file);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, nullptr);
  }
}

TEST_F(CubeTextureTest, CubesMadeInMemoryKeepTheirFacesAcrossAReset) {
  Texture* cube = nullptr;
  ASSERT_EQ(CreateTexture("envcube", 16, 16, FMT_A8R8G8B8, &cube, 0, 0, 1), 0);
  ASSERT_NE(cube->texture, nullptr);
  ASSERT_TRUE(cube->texture->IsCube());
  EXPECT_EQ(cube->texture->pool, (uint32_t)POOL_MANAGED);
  EXPECT_EQ(cube->texture->GetLevelCount(), 5u);
  auto* faces = static_cast<GpuCubeTexture*>(cube->texture);
  for (uint32_t face = 0; face < 6; face++) {
    GpuLockedRect r;
    ASSERT_EQ(faces->LockRect(face, 1, &r, nullptr, 0), GPU_OK);
    *(uint32_t*)r.pBits = 0xFF000000u | face;
    EXPECT_EQ(faces->UnlockRect(face, 1), GPU_OK);
  }
  GpuLockedRect r;
  EXPECT_EQ(faces->LockRect(6, 0, &r, nullptr, 0), GPUERR_INVALIDCALL);
  EXPECT_EQ(faces->LockRect(0, 5, &r, nullptr, 0), GPUERR_INVALIDCALL);
  EXPECT_EQ(faces->UnlockRect(2, 0), GPUERR_INVALIDCALL);  // not locked
  GpuSurface* s = nullptr;
  ASSERT_EQ(faces->GetCubeMapSurface(CUBEFACE_NEGATIVE_Y, 2, &s), GPU_OK);
  EXPECT_EQ(s->desc.Width, 4u);
  ASSERT_EQ(s->LockRect(&r, nullptr, 0), GPU_OK);  // a face surface locks its own pixels
  EXPECT_EQ(r.pBits, faces->pixels[CUBEFACE_NEGATIVE_Y * 5 + 2].data());
  s->UnlockRect();
  s->Release();

  ChangeScreenMode(1024, 768, -1, 1);
  ASSERT_EQ(cube->texture, faces);
  for (uint32_t face = 0; face < 6; face++)
    EXPECT_EQ(*(const uint32_t*)faces->pixels[face * 5 + 1].data(), 0xFF000000u | face);

  // A default-pool cube counts as such: a reset waits for it to go.
  GpuCubeTexture* lost = nullptr;
  int before = D3DDevice->DefaultPoolObjects();
  ASSERT_EQ(D3DDevice->CreateCubeTexture(8, 1, 0, FMT_X8R8G8B8, POOL_DEFAULT, &lost), GPU_OK);
  EXPECT_EQ(D3DDevice->DefaultPoolObjects(), before + 1);
  lost->Release();
  EXPECT_EQ(D3DDevice->DefaultPoolObjects(), before);
  // Cubes are square, sampled only, and DXT ones are made of whole blocks.
  EXPECT_EQ(D3DDevice->CreateCubeTexture(8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &lost), GPUERR_INVALIDCALL);
  EXPECT_EQ(D3DDevice->CreateCubeTexture(6, 1, 0, FMT_DXT1, POOL_MANAGED, &lost), GPUERR_INVALIDCALL);
  EXPECT_EQ(lost, nullptr);
}

}  // namespace
