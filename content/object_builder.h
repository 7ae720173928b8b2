// Builds object trees from simple solids for the generated models: lofts of
// cross-sections and boxes, symmetric about x = 0 through twin points, with
// every triangle wound so that its normal points away from the solid.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/object_file.h"

struct V3 {
  double x, y, z;
};

// A reference to a point of the right half (x >= 0), or to its twin.
struct PointRef {
  int Index;
  bool Twin;
};

class ObjectBuilder {
 public:
  ObjectBuilder(const char* name, int type, int rows);

  // Lists. A column gets one cell per row: its colour in that row and its code.
  int AddTexture(const char* name, bool carCode);
  int AddSurface(const char* name, int texture, int orientation, int uScale, int vScale, int uOffset, int vOffset);
  int AddMapping(const char* name, int axis, double ua, double ub, double va, double vb, int front, int back);
  int AddColumn(const char* code, const std::vector<Colour4>& rowColours, int mapping);
  int AddGroup();

  // A point of the right half; x = 0 lies on the mirror plane.
  PointRef Point(double x, double y, double z);
  // One triangle turned to face away from centre. With symmetric set its
  // mirror image is built too. Triangles of no area are left out.
  void Triangle(PointRef a, PointRef b, PointRef c, int column, int level, int group, bool symmetric, V3 centre);
  // Two triangles over a, b, c, d.
  void Quad(PointRef a, PointRef b, PointRef c, PointRef d, int column, int level, int group, bool symmetric,
            V3 centre);
  // A box about (cx, cy, cz); with cx = 0 one box across the middle, else a
  // box on each side. faceColumn (or -1) colours the face towards -y.
  void Box(V3 c, V3 half, int column, int faceColumn, int firstLevel, int lastLevel, int group);

  // Fills a cleared object (its arrays come from new[], as the reader's do).
  void Build(EObject* out) const;

  std::string Name;
  int Type, Flags = 0, Rows, LevelCount = 1;
  int32_t Distances[4] = {};
  V3 Position{0, 0, 0};
  int Pitch = 0, Roll = 0, Heading = 0;
  std::vector<ObjectBuilder> Children;

 private:
  V3 At(PointRef r) const;
  std::vector<ModelPoint> points_;
  std::map<std::tuple<int32_t, int32_t, int32_t>, int> pointIndex_;
  std::vector<ModelTriangle> triangles_;
  std::vector<ModelTexture> textures_;
  std::vector<ModelSurface> surfaces_;
  std::vector<TextureMapping> mappings_;
  std::vector<std::vector<ColourCell>> columns_;  // [column][row]
  int groups_ = 0;
};

int32_t Fixed(double metres);
