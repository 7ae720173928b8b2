// The bevelled panels that every interface element is drawn on: "BUTTALPHA"
// (large) and "SMLBALPHA" (small), each a colour picture "data\pic\NAME.raw"
// (side x side x 3 bytes, rows top to bottom) and its alpha picture
// "data\pic\NAMEALPHA.raw" (side x side bytes).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "content_builder.h"

namespace {

struct PanelStyle {
  const char* Name;  // the colour picture; the alpha picture adds "ALPHA"
  int Side;          // pixels, a power of two
  int Bevel;         // width of the bevel in pixels
  int Corner;        // radius of the rounded corners in pixels
};

const PanelStyle kPanels[] = {
    {"BUTT", 128, 12, 10},
    {"SMLB", 32, 4, 3},
};

// Alpha of a pixel at (x, y) with rounded corners, in 1/16 pixel samples so the
// edge is smooth; integer arithmetic only, so every run gives the same bytes.
int CornerAlpha(const PanelStyle& s, int x, int y) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      int px = x * 8 + sx * 2 + 1, py = y * 8 + sy * 2 + 1;  // eighths of a pixel
      int r = s.Corner * 8, far = s.Side * 8 - r;
      int cx = px < r ? r : px > far ? far : px;
      int cy = py < r ? r : py > far ? far : py;
      int dx = px - cx, dy = py - cy;
      if (dx * dx + dy * dy <= r * r) ++inside;
    }
  return inside * 255 / 16;
}

int DistanceToEdge(const PanelStyle& s, int x, int y) {
  return std::min(std::min(x, y), std::min(s.Side - 1 - x, s.Side - 1 - y));
}

// Grey level: light on the top and left bevel, dark on the bottom and right,
// a soft face in the middle.
int PanelShade(const PanelStyle& s, int x, int y) {
  int fromLeft = x, fromTop = y, fromRight = s.Side - 1 - x, fromBottom = s.Side - 1 - y;
  int nearest = DistanceToEdge(s, x, y);
  if (nearest >= s.Bevel) return 200 - 40 * y / s.Side;
  bool lit = (fromLeft == nearest || fromTop == nearest) && fromRight != nearest && fromBottom != nearest;
  int depth = s.Bevel - nearest;  // 1 at the inner rim, Bevel at the edge
  return lit ? 200 + 55 * depth / s.Bevel : 200 - 120 * depth / s.Bevel;
}

bool WritePanel(const PanelStyle& s) {
  std::vector<uint8_t> colour((size_t)s.Side * s.Side * 3), alpha((size_t)s.Side * s.Side);
  for (int y = 0; y < s.Side; ++y)
    for (int x = 0; x < s.Side; ++x) {
      size_t i = (size_t)y * s.Side + x;
      int shade = PanelShade(s, x, y);
      colour[i * 3] = colour[i * 3 + 1] = colour[i * 3 + 2] = (uint8_t)shade;
      // The face lets a little of the background through; the bevel does not.
      int face = DistanceToEdge(s, x, y) >= s.Bevel ? 216 : 255;
      alpha[i] = (uint8_t)(CornerAlpha(s, x, y) * face / 255);
    }
  std::string base = std::string("data\\pic\\") + s.Name;
  return WriteWholeFile((base + ".raw").c_str(), colour.data(), colour.size()) &&
         WriteWholeFile((base + "ALPHA.raw").c_str(), alpha.data(), alpha.size());
}

}  // namespace

int BuildPanelPictures(const ContentContext&) {
  for (const PanelStyle& s : kPanels)
    if (!WritePanel(s)) return 0;
  return 1;
}
