// The helmet "data\hmn\helmet.zne" from content/human/helmet.txt: a shell of
// rings with a dark visor band in front, one set of rings per detail level,
// painted with the helmet skin (a car-code texture) and colour code M1.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "content_builder.h"
#include "frame/binary_file.h"
#include "model_objects.h"
#include "object_file_writer.h"
#include "recipe_lines.h"

namespace {

struct ShellLevel {
  int Segments, Rings;
  float Distance;
};

// Below is how far the shell reaches under the centre of its sphere. Colours become the columns of
// one colour row, the first for the shell and the second for the visor.
struct HelmetRecipe {
  float Radius = 0, Below = 0;
  std::vector<ShellLevel> Levels;
  // The default range is empty, so a recipe without a visor line gives a plain shell.
  int VisorFrom = 0, VisorTo = -1;
  float VisorHalfAngle = 0;
  struct Cell {
    std::string Code;
    int R, G, B;
  };
  std::vector<Cell> Colours;
};

bool ReadHelmetRecipe(const std::string& folder, HelmetRecipe* h) {
  const bool read = ReadRecipeLines(folder + "/human/helmet.txt", [&](const std::string& word, std::istream& in) {
    if (word == "shell") return (bool)(in >> h->Radius >> h->Below);
    if (word == "level") {
      ShellLevel l{};
      h->Levels.push_back(l);
      return (bool)(in >> h->Levels.back().Segments >> h->Levels.back().Rings >> h->Levels.back().Distance) &&
             h->Levels.back().Segments >= 3 && h->Levels.back().Rings >= 2;
    }
    if (word == "visor") return (bool)(in >> h->VisorFrom >> h->VisorTo >> h->VisorHalfAngle);
    if (word != "colour") return false;
    HelmetRecipe::Cell c{};
    const bool ok = (bool)(in >> c.Code >> c.R >> c.G >> c.B);
    // A stream cannot read an empty word, so the recipe writes two underscores for a colour
    // without a code.
    if (c.Code == "__") c.Code.clear();
    h->Colours.push_back(c);
    return ok;
  });
  return read && h->Radius > 0 && !h->Levels.empty() && h->Levels.size() <= 4 && h->Colours.size() >= 2;
}

// The points of one level: the crown, then Rings rings of Segments points.
int AddShellPoints(const HelmetRecipe& h, const ShellLevel& l, EObject* o, int first) {
  // Polar angle of the last ring, chosen so that its height, Radius times cos(theta), comes out at
  // -Below. Radius 2 and Below 1 give acos(-0.5), 120 degrees, which is past the equator at 90.
  const float lowest = std::acos(-h.Below / h.Radius);
  o->Points[first].Position = FixedVec{0, 0, FloatToFixed(h.Radius)};
  int n = first + 1;
  for (int r = 1; r <= l.Rings; ++r) {
    const float theta = lowest * (float)r / (float)l.Rings;
    for (int k = 0; k < l.Segments; ++k) {
      const float phi = 2.0f * (float)Pi * (float)k / (float)l.Segments;
      const float ring = h.Radius * std::sin(theta);
      o->Points[n++].Position = FixedVec{FloatToFixed(ring * std::sin(phi)), FloatToFixed(ring * std::cos(phi)),
                                         FloatToFixed(h.Radius * std::cos(theta))};
    }
  }
  return n;
}

// Column 1 (the visor) for the band of rings in front, else 0.
int ColumnAt(const HelmetRecipe& h, int ring, int segment, int segments) {
  if (ring < h.VisorFrom || ring > h.VisorTo) return 0;
  // Takes the middle of the segment, counted from +y as in AddShellPoints, and folds it to
  // -180..180 so that both sides of the front compare alike. Of 8 segments, 0 lies at 22.5 and 7
  // at 337.5, folded to -22.5; a half angle of 30 picks just these two.
  float degrees = 360.0f * ((float)segment + 0.5f) / (float)segments;
  if (degrees > 180.0f) degrees -= 360.0f;
  return std::fabs(degrees) <= h.VisorHalfAngle ? 1 : 0;
}

// Fans the first ring round the crown, then puts two triangles per segment between neighbouring
// rings, with the corners ordered so that the faces point outward. Returns the next free triangle.
int AddShellTriangles(const HelmetRecipe& h, const ShellLevel& l, int level, EObject* o, int firstPoint, int t) {
  const int s = l.Segments;
  // Rings count from 1, after the crown. The modulo joins the last segment to the first: with 8
  // segments at(2, 8) is at(2, 0), or firstPoint + 9.
  auto at = [&](int ring, int k) { return firstPoint + 1 + (ring - 1) * s + (k % s); };
  for (int k = 0; k < s; ++k)
    SetModelTriangle(&o->Triangles[t++], firstPoint, at(1, k + 1), at(1, k), ColumnAt(h, 1, k, s), level, 0);
  for (int r = 1; r < l.Rings; ++r)
    for (int k = 0; k < s; ++k) {
      const int column = ColumnAt(h, r + 1, k, s);
      SetModelTriangle(&o->Triangles[t++], at(r, k), at(r, k + 1), at(r + 1, k + 1), column, level, 0);
      SetModelTriangle(&o->Triangles[t++], at(r, k), at(r + 1, k + 1), at(r + 1, k), column, level, 0);
    }
  return t;
}

}  // namespace

int BuildHelmet(const ContentContext& context) {
  HelmetRecipe h;
  if (!ReadHelmetRecipe(context.SourceFolder, &h)) return 0;
  int points = 0, triangles = 0;
  for (const ShellLevel& l : h.Levels) {
    points += 1 + l.Rings * l.Segments;
    // One triangle per segment at the crown and two in each of the Rings - 1 bands: 8 segments and
    // 4 rings make 33 points and 56 triangles. The arrays are allocated to these sums, so they
    // must match what the two Add functions write.
    triangles += l.Segments * (2 * l.Rings - 1);
  }
  EObject o;
  MakeModelObject(&o, "helmet", points, triangles, 1, (int)h.Colours.size(), "DEFAULT", 1);
  o.LevelCount = (int16_t)h.Levels.size();
  for (int c = 0; c < (int)h.Colours.size(); ++c)
    SetModelCell(&o, 0, c, h.Colours[c].R, h.Colours[c].G, h.Colours[c].B, h.Colours[c].Code.c_str());
  int p = 0, t = 0;
  for (int level = 0; level < (int)h.Levels.size(); ++level) {
    const ShellLevel& l = h.Levels[level];
    o.LevelDistance[level] = FloatToFixed(l.Distance);
    // The triangles go first because both calls need the level's first point, and the second one
    // moves p on to the next level.
    t = AddShellTriangles(h, l, level, &o, p, t);
    p = AddShellPoints(h, l, &o, p);
  }
  const char* path = "data\\hmn\\helmet.zne";
  MakeFoldersFor(path);
  BinaryFile f;
  int ok = f.Create(nullptr, path, "ZNEOBJ", 0, ModelFileVersion);
  if (ok) {
    WriteModelRecord(&o, f, ModelFileVersion, 1);
    ok = f.Close();
  }
  EObject::Free(&o);
  return ok;
}
