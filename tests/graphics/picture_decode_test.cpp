// JPEG and BMP pictures into pixels: sound pictures load whatever their
// metadata holds, damaged and hostile ones are refused without harm.
#include "graphics/picture_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <cstdio>
#include <jpeglib.h>
#include <stb/stb_image_write.h>

namespace {

constexpr int Width = 32, Height = 16;

void Append(void* context, void* data, int size) {
  auto* bytes = (std::vector<uint8_t>*)context;
  bytes->insert(bytes->end(), (uint8_t*)data, (uint8_t*)data + size);
}

// A picture of one colour, (200, 40, 90), or of noise.
std::vector<uint8_t> Jpeg(bool noise = false) {
  std::vector<uint8_t> rgb(Width * Height * 3);
  for (int i = 0; i < Width * Height; i++) rgb[i * 3] = 200, rgb[i * 3 + 1] = 40, rgb[i * 3 + 2] = 90;
  if (noise)
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (uint8_t)(i * 7919 >> 3);
  std::vector<uint8_t> jpeg;
  stbi_write_jpg_to_func(Append, &jpeg, Width, Height, 3, rgb.data(), 95);
  return jpeg;
}

// The picture with an APP1 (Exif) segment after the start marker.
std::vector<uint8_t> WithApp1(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& payload) {
  const size_t length = payload.size() + 2;
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), {0xFF, 0xE1, (uint8_t)(length >> 8), (uint8_t)length});
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

struct Decoded {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  explicit Decoded(const std::vector<uint8_t>& bytes) {
    pixels = DecodePicture(bytes.data(), bytes.size(), &width, &height);
  }
  ~Decoded() { FreePicture(pixels); }
};

void ExpectTheColour(const Decoded& d) {
  ASSERT_NE(d.pixels, nullptr);
  EXPECT_EQ(d.width, Width);
  EXPECT_EQ(d.height, Height);
  const uint8_t* centre = d.pixels + ((Height / 2) * Width + Width / 2) * 4;
  EXPECT_NEAR(centre[0], 200, 4);
  EXPECT_NEAR(centre[1], 40, 4);
  EXPECT_NEAR(centre[2], 90, 4);
  EXPECT_EQ(centre[3], 255);
}

// Metadata may hold any bytes, marker pairs such as FF C4 (a Huffman table)
// among them: only the segments themselves say what is a table.
TEST(PictureDecode, TableMarkersInsideMetadataAreNoTables) {
  const std::vector<uint8_t> plain = Jpeg();
  struct Metadata {
    const char* what;
    std::vector<uint8_t> payload;
  } cases[] = {
      {"none", {}},
      {"a table marker whose length is too short", {'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xC4, 0x00, 0x03, 0xFF}},
      {"a table of more than 256 codes",
       {'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xC4, 0x00, 0x13, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"a table marker as the last bytes", {'E', 'x', 'i', 'f', 0, 0, 0x12, 0xFF, 0xC4}},
  };
  for (const Metadata& m : cases) {
    SCOPED_TRACE(m.what);
    ExpectTheColour(Decoded(m.payload.empty() ? plain : WithApp1(plain, m.payload)));
  }
}

TEST(PictureDecode, BmpPicturesLoad) {
  std::vector<uint8_t> rgb(Width * Height * 3);
  for (int i = 0; i < Width * Height; i++) rgb[i * 3] = 200, rgb[i * 3 + 1] = 40, rgb[i * 3 + 2] = 90;
  std::vector<uint8_t> bmp;
  stbi_write_bmp_to_func(Append, &bmp, Width, Height, 3, rgb.data());
  ExpectTheColour(Decoded(bmp));
}

// A picture whose scan is cut short still shows what arrived; a damaged
// header or one of another format is refused.
TEST(PictureDecode, DamagedPictures) {
  const std::vector<uint8_t> jpeg = Jpeg();
  const std::vector<uint8_t> noise = Jpeg(true);
  size_t scan = 0;
  while (scan + 1 < noise.size() && !(noise[scan] == 0xFF && noise[scan + 1] == 0xDA)) ++scan;
  ASSERT_LT(scan + 200, noise.size());
  const std::vector<uint8_t> cutInScan(noise.begin(), noise.begin() + (scan + noise.size()) / 2);
  {
    Decoded d(cutInScan);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.width, Width);
  }
  std::vector<uint8_t> tooWide = jpeg;
  for (size_t i = 0; i + 8 < tooWide.size(); ++i)
    if (tooWide[i] == 0xFF && tooWide[i + 1] == 0xC0) {
      tooWide[i + 7] = 0x40, tooWide[i + 8] = 0x01;  // 16385 wide
      break;
    }
  const std::vector<uint8_t> refused[] = {
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 40),    // inside the tables
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 3),     // the start marker alone
      tooWide,
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0},
      {'B', 'M', 0, 0},
      {},
  };
  for (const std::vector<uint8_t>& bytes : refused) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(Decoded(bytes).pixels, nullptr);
  }
}

// A progressive picture of noise, written by the library's own encoder.
std::vector<uint8_t> ProgressiveJpeg() {
  std::vector<uint8_t> rgb(Width * Height * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (uint8_t)(i * 7919 >> 3);
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = Width, c.image_height = Height, c.input_components = 3, c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = rgb.data() + c.next_scanline * Width * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  free(out);
  return bytes;
}

// Scans repeated past any sound encoder's count are refused, however cheap
// each one is; a few repeats are damage the decoder steps over.
TEST(PictureDecode, EndlessScansAreRefused) {
  const std::vector<uint8_t> jpeg = ProgressiveJpeg();
  size_t lastScan = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  const std::vector<uint8_t> scan(jpeg.begin() + lastScan, jpeg.end() - 2);  // up to the end marker
  for (const int repeats : {0, 5, 600}) {
    SCOPED_TRACE(repeats);
    std::vector<uint8_t> bytes(jpeg.begin(), jpeg.end() - 2);
    for (int r = 0; r < repeats; ++r) bytes.insert(bytes.end(), scan.begin(), scan.end());
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    Decoded d(bytes);
    EXPECT_EQ(d.pixels != nullptr, repeats < 500);
    if (d.pixels) {
      EXPECT_EQ(d.width, Width);
    }
  }
}

// The saved fuzzing inputs: the damaged ones are refused, the sound ones
// load; none may upset the sanitizers this test runs under.
TEST(PictureDecode, TheFuzzingCorpus) {
  const std::string folder = std::string(KIVORA_SOURCE_DIR) + "/fuzz/corpus/picture_file";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool damaged = name != "grad.jpg" && name != "tiny.bmp";
    Decoded d(bytes);
    EXPECT_EQ(d.pixels == nullptr, damaged);
    ++seen;
  }
  EXPECT_GE(seen, 6);
}

}  // namespace
