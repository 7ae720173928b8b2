// The pictures of "data\pic" painted from content/pictures/pictures.txt:
// soft spots, tyre tread, leaves, the racing-line and light sprites, the name
// logo, the tyre sidewall logo and the menu backdrops. Integer arithmetic only, so every run
// writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "content_builder.h"
#include "platform/paths.h"
#include "recipe_lines.h"

namespace {

// A square picture being painted. Colour holds three bytes per pixel and Alpha one, both row by
// row from the top; BuildPictures sizes them from Side, and Put relies on that.
struct Canvas {
  std::string Name;
  int Side = 0;
  std::vector<uint8_t> Colour, Alpha;
};

// Pixels outside the canvas are ignored, so shapes may reach over its edges. Colour and alpha are
// replaced, not mixed, and values must lie in 0 to 255 to survive the cast to a byte.
void Put(Canvas& c, int x, int y, int r, int g, int b, int a) {
  if (x < 0 || y < 0 || x >= c.Side || y >= c.Side) return;
  size_t i = (size_t)y * c.Side + x;
  c.Colour[i * 3] = (uint8_t)r, c.Colour[i * 3 + 1] = (uint8_t)g, c.Colour[i * 3 + 2] = (uint8_t)b;
  c.Alpha[i] = (uint8_t)a;
}

// Raises the alpha to a where it is lower; the colour follows.
void Blend(Canvas& c, int x, int y, int r, int g, int b, int a) {
  if (x < 0 || y < 0 || x >= c.Side || y >= c.Side) return;
  // On equal alpha the later colour wins. Over an alpha of 100, a new 80 changes nothing, while
  // 100 or more replaces the pixel.
  if (c.Alpha[(size_t)y * c.Side + x] <= a) Put(c, x, y, r, g, b, a);
}

// 3 x 5 capitals, rows top to bottom, three bits each (4 left, 1 right).
const char* const Letters[26] = {
    "25755", "65656", "34443", "65556", "74647", "74644", "34553", "55755", "72227", "11153", "55655", "44447",
    "57755", "75555", "25552", "65644", "25573", "65655", "34216", "72222", "55557", "55552", "55775", "55255",
    "55222", "71247"};

void Text(Canvas& c, int x0, int y0, int cell, int r, int g, int b, int a, const std::string& word) {
  int x = x0;
  for (char ch : word) {
    if (ch >= 'A' && ch <= 'Z') {
      // Each digit is one row of three bits: L is "44447", four rows with the left cell set and a
      // full row below.
      const char* rows = Letters[ch - 'A'];
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if ((rows[row] - '0') & (4 >> col))
            for (int dy = 0; dy < cell; ++dy)
              for (int dx = 0; dx < cell; ++dx) Put(c, x + col * cell + dx, y0 + row * cell + dy, r, g, b, a);
    }
    // Three cells of letter and one of gap: with cell 3 the next letter starts 12 pixels on.
    // Characters other than capitals leave a blank of the same width.
    x += 4 * cell;
  }
}

// Carries out one recipe command on the canvas, reading its numbers from the rest of the line.
// Commands paint in order, so later ones can cover earlier ones. An unknown word, a missing number
// or a size that would divide by zero gives false.
bool Paint(Canvas& c, const std::string& word, std::istream& in) {
  int r, g, b, a;
  if (word == "fill") {
    if (!(in >> r >> g >> b >> a)) return false;
    for (int y = 0; y < c.Side; ++y)
      for (int x = 0; x < c.Side; ++x) Put(c, x, y, r, g, b, a);
  } else if (word == "rect") {
    int x0, y0, x1, y1;
    if (!(in >> x0 >> y0 >> x1 >> y1 >> r >> g >> b >> a)) return false;
    // The right and lower limits are excluded: 0 0 8 8 covers 64 pixels.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Put(c, x, y, r, g, b, a);
  } else if (word == "spot") {
    int cx, cy, radius;
    if (!(in >> cx >> cy >> radius >> r >> g >> b >> a) || radius <= 0) return false;
    for (int y = 0; y < c.Side; ++y)
      for (int x = 0; x < c.Side; ++x) {
        int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy), r2 = radius * radius;
        if (d2 >= r2) continue;
        int falloff = (r2 - d2) * 255 / r2;  // 255 at the centre, 0 at the rim
        // Squaring the falloff softens the rim. With radius 10, alpha 200 and a distance of 5,
        // falloff is 191 and the alpha becomes 112.
        Blend(c, x, y, r, g, b, a * falloff * falloff / (255 * 255));
      }
  } else if (word == "ellipse") {
    int cx, cy, rx, ry, degrees;
    if (!(in >> cx >> cy >> rx >> ry >> degrees >> r >> g >> b >> a) || rx <= 0 || ry <= 0) return false;
    // The turn as a 1/1024 fixed-point pair, rounded once.
    const double turn = degrees * 3.14159265358979 / 180;
    const int cs = (int)std::lround(std::cos(turn) * 1024), sn = (int)std::lround(std::sin(turn) * 1024);
    for (int y = 0; y < c.Side; ++y)
      for (int x = 0; x < c.Side; ++x) {
        // The offset from the centre, turned into the ellipse's own axes and scaled by 1024. The
        // squares below need 64 bits.
        int64_t u = ((int64_t)(x - cx) * cs + (int64_t)(y - cy) * sn), v = (-(int64_t)(x - cx) * sn + (int64_t)(y - cy) * cs);
        // The ellipse equation multiplied out by both squared radii and the squared scale, so that
        // no division rounds the outline.
        int64_t lhs = u * u * ry * ry + v * v * rx * rx, rhs = (int64_t)rx * rx * ry * ry * 1024 * 1024;
        if (lhs <= rhs) {
          // Darker towards the rim, a lighter vein along the middle.
          int shade = v * v < (int64_t)1024 * 1024 ? 30 : 0;
          // The limit keeps a brightened channel from wrapping: 240 plus 30 gives 255.
          Put(c, x, y, std::min(255, r + shade), std::min(255, g + shade), std::min(255, b + shade), a);
        }
      }
  } else if (word == "band") {
    int cy, half, soft;
    if (!(in >> cy >> half >> soft >> r >> g >> b >> a) || soft < 0) return false;
    for (int y = 0; y < c.Side; ++y) {
      int d = std::abs(y - cy);
      if (d > half) continue;
      int edge = half - d;  // 0 at the rim
      // With half 10, soft 4 and alpha 200, a row 9 away from the middle gets 50 and one 6 away
      // gets the full 200. A soft of 0 gives hard edges and skips the division.
      int value = soft && edge < soft ? a * edge / soft : a;
      for (int x = 0; x < c.Side; ++x) Blend(c, x, y, r, g, b, value);
    }
  } else if (word == "gradient") {
    int y0, y1, r1, g1, b1;
    if (!(in >> y0 >> y1 >> r >> g >> b >> r1 >> g1 >> b1) || y1 <= y0) return false;
    for (int y = y0; y < y1 && y < c.Side; ++y) {
      // Stays below 256, so the end colour is approached but not reached: over four rows t is 0,
      // 64, 128 and 192.
      const int t = (y - y0) * 256 / (y1 - y0);
      for (int x = 0; x < c.Side; ++x)
        Put(c, x, y, r + (r1 - r) * t / 256, g + (g1 - g) * t / 256, b + (b1 - b) * t / 256, 255);
    }
  } else if (word == "stripes") {
    int x0, y0, x1, y1, period, width;
    if (!(in >> x0 >> y0 >> x1 >> y1 >> period >> width >> r >> g >> b) || period <= 0) return false;
    // Vertical stripes counted from x0: with x0 10, period 8 and width 3, columns 10 to 12 and 18
    // to 20 are painted.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((x - x0) % period < width) Put(c, x, y, r, g, b, 255);
  } else if (word == "text") {
    int x, y, cell;
    std::string letters;
    // Reading stops at white space, so one command draws one word.
    if (!(in >> x >> y >> cell >> r >> g >> b >> a >> letters) || cell <= 0) return false;
    Text(c, x, y, cell, r, g, b, a, letters);
  } else {
    return false;
  }
  return true;
}

// The name decides what is written. A ".jpg" name gives a JPEG without alpha, a name with one of
// the suffixes gives a colour and an alpha file, and other names give the colour file alone.
bool Write(const Canvas& c) {
  static const char* const Suffixes[] = {"ATEST", "ALPHA", "ALP24"};
  const std::string& n = c.Name;
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".jpg") == 0)
    return stbi_write_jpg(NativePath(("data\\pic\\" + n).c_str()).c_str(), c.Side, c.Side, 3, c.Colour.data(), 90) != 0;
  for (const char* s : Suffixes)
    if (n.size() > 5 && n.compare(n.size() - 5, 5, s) == 0) {
      // "LOGOALPHA" writes its colour to "LOGO.raw" and its alpha to "LOGOALPHA.raw".
      std::string colour = "data\\pic\\" + n.substr(0, n.size() - 5) + ".raw", alpha = "data\\pic\\" + n + ".raw";
      return WriteWholeFile(colour.c_str(), c.Colour.data(), c.Colour.size()) &&
             WriteWholeFile(alpha.c_str(), c.Alpha.data(), c.Alpha.size());
    }
  return WriteWholeFile(("data\\pic\\" + n + ".raw").c_str(), c.Colour.data(), c.Colour.size());
}

}  // namespace

// Paints the whole recipe in memory first, so a faulty recipe writes no pictures. A failed write
// stops the loop, and pictures written before it remain.
int BuildPictures(const ContentContext& context) {
  std::vector<Canvas> canvases;
  bool ok = ReadRecipeLines(context.SourceFolder + "/pictures/pictures.txt",
                            [&](const std::string& word, std::istream& in) {
                              if (word == "picture") {
                                Canvas c;
                                // The last test accepts powers of two only: 64 & 63 is 0, but 96 &
                                // 95 is 64.
                                if (!(in >> c.Name >> c.Side) || c.Side < 1 || c.Side > 1024 || (c.Side & (c.Side - 1)))
                                  return false;
                                c.Colour.assign((size_t)c.Side * c.Side * 3, 0);
                                c.Alpha.assign((size_t)c.Side * c.Side, 0);
                                canvases.push_back(std::move(c));
                                return true;
                              }
                              // Other words paint the most recent picture, so a "picture" line
                              // must come first.
                              return !canvases.empty() && Paint(canvases.back(), word, in);
                            });
  if (!ok) return 0;
  for (const Canvas& c : canvases)
    if (!Write(c)) return 0;
  return 1;
}
