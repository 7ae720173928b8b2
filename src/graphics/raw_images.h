// The program's own headerless ".raw" pictures: square colour files of RGB
// bytes with optional alpha files named by a suffix, read into 32-bit pixels
// (bytes red, green, blue, alpha), and the 2 x 2 halving of such pixels.
#pragma once
#include <cstdint>
#include <vector>

// What the five-letter suffix before ".raw" says about a picture.
struct RawNameKind {
  int alphaKind;  // 0 plain colour, 1 one-bit, 4 four-bit, 8 eight-bit alpha
  int alphaTest;  // 1 for "ATEST"
  int suffixStart;  // index of the suffix in the name, -1 for a plain name
};
RawNameKind ClassifyRawName(const char* path);
// Texture format of an alpha kind as made from the pixels, and when compressed.
int RawTextureFormat(int alphaKind);
int CompressedTextureFormat(int alphaKind);

// An image handed over in memory in place of the files: side x side pixels.
struct PreloadedImageRecord {
  const uint8_t* pixels;
  int side;
};
extern PreloadedImageRecord PreloadedImage;

// 0 on success with *pixels (free with FreeRawImage) of *side x *side; -1
// when the files cannot be read or do not hold a square power-of-two image.
int LoadRawImage(uint8_t** pixels, const char* path, int* side, int* alphaKind, int* alphaTest, int* alp24,
                 int maxSide, int halve, uint8_t* averageColour);
void FreeRawImage(uint8_t* pixels);
// Halves in place; returns the new side.
int HalveImage(uint8_t* pixels, int side, int weighted);
// The same for any width and height (each halved, at least 1).
void HalvePixels(uint8_t* pixels, int* width, int* height, int weighted);
// One row of pixels in a 16- or 32-bit texture format.
void ConvertPixelRow(const uint8_t* pixels, int count, int format, uint8_t* out);
// The whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out);
