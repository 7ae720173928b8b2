/*
 * Collects points, triangles, lists and colour columns in vectors, then copies them into the plain
 * arrays of an EObject. Geometry runs from Box through Quad to Triangle, while Point turns metres
 * into fixed point and shares equal positions. Only the right half is stored: a twin reference or
 * a symmetric triangle stands for the side with negative x. The Add methods return list positions
 * counted from 0 for use in later calls, so a column is added before the triangles that name it.
 * Build comes last, recurses into Children and leaves the builder unchanged.
 */
#include "object_builder.h"

#include <cmath>
#include <cstring>

// Fixed point with 16 fraction bits, rounded to nearest: 1.5 gives 98304 and -0.25 gives -16384.
// The input must stay within 32768 of zero to fit.
int32_t Fixed(double metres) { return (int32_t)std::lround(metres * 65536.0); }

ObjectBuilder::ObjectBuilder(const char* name, int type, int rows) : Name(name), Type(type), Rows(rows) {}

// At most 16 characters of name are kept, with or without the prefix.
int ObjectBuilder::AddTexture(const char* name, bool carCode) {
  ModelTexture t{};
  t.Flags = carCode ? ModelTexture::CarCodeBit : 0;
  // In memory a car-code entry carries a four-character prefix before its name.
  snprintf(t.Name, sizeof t.Name, "%s%.16s", carCode ? "XXX_" : "", name);
  textures_.push_back(t);
  return (int)textures_.size() - 1;
}

// Each number ends up in one byte, so all of them must lie in 0 to 255, the texture's list
// position included.
int ObjectBuilder::AddSurface(const char* name, int texture, int orientation, int uScale, int vScale, int uOffset,
                              int vOffset) {
  ModelSurface s{};
  snprintf(s.Name, sizeof s.Name, "%s", name);
  s.TextureIndex = (uint8_t)texture;
  s.Orientation = (uint8_t)orientation;
  s.UScale = (uint8_t)uScale;
  s.VScale = (uint8_t)vScale;
  s.UOffset = (uint8_t)uOffset;
  s.VOffset = (uint8_t)vOffset;
  surfaces_.push_back(s);
  return (int)surfaces_.size() - 1;
}

int ObjectBuilder::AddMapping(const char* name, int axis, double ua, double ub, double va, double vb, int front,
                              int back) {
  TextureMapping m{};
  snprintf(m.Name, sizeof m.Name, "%s", name);
  m.AxisType = (uint8_t)axis;
  m.UA = Fixed(ua);
  m.UB = Fixed(ub);
  m.VA = Fixed(va);
  m.VB = Fixed(vb);
  m.FrontSurface = front;
  m.BackSurface = back;
  mappings_.push_back(m);
  return (int)mappings_.size() - 1;
}

// Rows must keep its value once a column exists, because Build reads that many cells from each
// column.
int ObjectBuilder::AddColumn(const char* code, const std::vector<Colour4>& rowColours, int mapping) {
  std::vector<ColourCell> cells((size_t)Rows);
  for (int r = 0; r < Rows; ++r) {
    ColourCell& c = cells[(size_t)r];
    c = ColourCell{};
    // A short list repeats its last colour: with Rows 4 and two colours, the rows take entries 0,
    // 1, 1, 1. The list needs at least one entry.
    c.Colour = rowColours[(size_t)(r < (int)rowColours.size() ? r : (int)rowColours.size() - 1)];
    c.Code[0] = code[0];
    // An empty code ends at its first character, so the second is not read.
    c.Code[1] = code[0] ? code[1] : 0;
    c.Mapping = (uint16_t)mapping;
  }
  columns_.push_back(cells);
  return (int)columns_.size() - 1;
}

// A group is only a number here; Build gives each one a zeroed word.
int ObjectBuilder::AddGroup() { return groups_++; }

PointRef ObjectBuilder::Point(double x, double y, double z) {
  // A negative x is pulled onto the mirror plane, since the left half exists only as twins.
  const int32_t fx = Fixed(x < 0 ? 0 : x), fy = Fixed(y), fz = Fixed(z);
  // The key holds the rounded values, so corners computed in slightly different ways still share
  // one point when they round alike.
  const auto key = std::make_tuple(fx, fy, fz);
  auto found = pointIndex_.find(key);
  if (found != pointIndex_.end()) return PointRef{found->second, false};
  ModelPoint p{};
  p.Flags = fx == 0 ? ModelPoint::MirrorPlaneBit : ModelPoint::TwinBit;
  p.Position = FixedVec{fx, fy, fz};
  points_.push_back(p);
  pointIndex_[key] = (int)points_.size() - 1;
  return PointRef{(int)points_.size() - 1, false};
}

V3 ObjectBuilder::At(PointRef r) const {
  const FixedVec& p = points_[(size_t)r.Index].Position;
  const double x = p.x / 65536.0;
  return V3{r.Twin ? -x : x, p.y / 65536.0, p.z / 65536.0};
}

static V3 Sub(V3 a, V3 b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; }
static V3 Cross(V3 a, V3 b) { return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
static double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void ObjectBuilder::Triangle(PointRef a, PointRef b, PointRef c, int column, int level, int group, bool symmetric,
                             V3 centre) {
  const V3 pa = At(a), pb = At(b), pc = At(c);
  const V3 n = Cross(Sub(pb, pa), Sub(pc, pa));
  // The length of n is twice the area, so this drops triangles below about 0.000005 square metres.
  if (Dot(n, n) < 1e-10) return;
  const V3 mid{(pa.x + pb.x + pc.x) / 3, (pa.y + pb.y + pc.y) / 3, (pa.z + pb.z + pc.z) / 3};
  // Swapping two corners reverses the normal. The centre must lie off the triangle's plane for
  // this test to decide anything.
  if (Dot(n, Sub(mid, centre)) < 0) std::swap(b, c);
  ModelTriangle t{};
  t.Flags = symmetric ? ModelTriangle::SymmetricBit : 0;
  t.Column = (uint8_t)column;
  t.Level = (int8_t)level;
  t.Group = (uint8_t)group;
  const PointRef refs[3] = {a, b, c};
  // The point index shares 16 bits with the twin mark, so it must stay below that bit.
  for (int k = 0; k < 3; ++k)
    t.Refs[k] = (uint16_t)(refs[k].Index | (refs[k].Twin ? ModelTriangle::TwinReference : 0));
  triangles_.push_back(t);
}

// The corners must follow the outline, because the halves share the diagonal from a to c. Each
// half is wound and checked for area separately.
void ObjectBuilder::Quad(PointRef a, PointRef b, PointRef c, PointRef d, int column, int level, int group,
                         bool symmetric, V3 centre) {
  Triangle(a, b, c, column, level, group, symmetric, centre);
  Triangle(a, c, d, column, level, group, symmetric, centre);
}

void ObjectBuilder::Box(V3 c, V3 h, int column, int faceColumn, int firstLevel, int lastLevel, int group) {
  const bool across = c.x == 0;
  const double x0 = across ? 0 : c.x - h.x, x1 = c.x + h.x;
  // Corners of the right half: [x side][y side][z side].
  PointRef p[2][2][2];
  // Across the middle both x sides use x1, and Point returns the same index again, so p[0] equals
  // p[1]. A side box with c.x 0.5 and h.x 0.2 spans 0.3 to 0.7.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) p[i][j][k] = Point(i ? x1 : (across ? x1 : x0), c.y + (j ? h.y : -h.y), c.z + (k ? h.z : -h.z));
  auto twin = [](PointRef r) { return PointRef{r.Index, true}; };
  const int back = faceColumn >= 0 ? faceColumn : column;
  // The last level is included. Levels get triangles of their own but share the eight corners.
  for (int level = firstLevel; level <= lastLevel; ++level) {
    // Outer x face, mirrored to the other side.
    Quad(p[1][0][0], p[1][1][0], p[1][1][1], p[1][0][1], column, level, group, true, c);
    // These four quads already cover both halves, so they are not marked symmetric; the mark would
    // build them twice.
    if (across) {
      // Faces that cross the middle join each corner to its twin.
      Quad(p[1][0][0], p[1][0][1], twin(p[1][0][1]), twin(p[1][0][0]), back, level, group, false, c);
      Quad(p[1][1][0], p[1][1][1], twin(p[1][1][1]), twin(p[1][1][0]), column, level, group, false, c);
      Quad(p[1][0][1], p[1][1][1], twin(p[1][1][1]), twin(p[1][0][1]), column, level, group, false, c);
      Quad(p[1][0][0], p[1][1][0], twin(p[1][1][0]), twin(p[1][0][0]), column, level, group, false, c);
    } else {
      // The inner x face, which a box across the middle does not have.
      Quad(p[0][0][0], p[0][1][0], p[0][1][1], p[0][0][1], column, level, group, true, c);
      Quad(p[0][0][0], p[1][0][0], p[1][0][1], p[0][0][1], back, level, group, true, c);
      Quad(p[0][1][0], p[1][1][0], p[1][1][1], p[0][1][1], column, level, group, true, c);
      Quad(p[0][0][1], p[1][0][1], p[1][1][1], p[0][1][1], column, level, group, true, c);
      Quad(p[0][0][0], p[1][0][0], p[1][1][0], p[0][1][0], column, level, group, true, c);
    }
  }
}

template <typename T>
static T* CopyArray(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  T* out = new T[v.size()]();
  for (size_t i = 0; i < v.size(); ++i) out[i] = v[i];
  return out;
}

void ObjectBuilder::Build(EObject* o) const {
  EObject::Clear(o);
  snprintf(o->Name, sizeof o->Name, "%s", Name.c_str());
  o->Type = (int16_t)Type;
  o->Flags = (int16_t)Flags;
  o->LevelCount = (int16_t)LevelCount;
  // LevelCount may not exceed 4, the size of Distances.
  for (int i = 0; i < LevelCount; ++i) o->LevelDistance[i] = Distances[i];
  o->Pitch = (int16_t)Pitch;
  o->Roll = (int16_t)Roll;
  o->Heading = (int16_t)Heading;
  o->Position = FixedVec{Fixed(Position.x), Fixed(Position.y), Fixed(Position.z)};
  o->PointCount = (uint16_t)points_.size();
  o->TriangleCount = (uint16_t)triangles_.size();
  o->GroupCount = (uint16_t)groups_;
  o->Points = CopyArray(points_);
  o->Triangles = CopyArray(triangles_);
  o->GroupWords = groups_ ? new uint32_t[(size_t)groups_]() : nullptr;
  // Without columns the row count is 0 too, so that rows times columns matches the absent cell
  // array.
  o->Colours.Rows = (uint16_t)(columns_.empty() ? 0 : Rows);
  o->Colours.Columns = (uint16_t)columns_.size();
  if (!columns_.empty()) {
    o->Colours.Cells = new ColourCell[(size_t)Rows * columns_.size()]();
    // Turns the builder's column-by-column storage into the object's cells, addressed by row and
    // column.
    for (int r = 0; r < Rows; ++r)
      for (size_t c = 0; c < columns_.size(); ++c) *o->Colours.Cell(r, (int)c) = columns_[c][(size_t)r];
  }
  o->Textures.Count = (int32_t)textures_.size();
  o->Textures.Items = CopyArray(textures_);
  o->Surfaces.Count = (int32_t)surfaces_.size();
  o->Surfaces.Items = CopyArray(surfaces_);
  o->Mappings.Count = (int32_t)mappings_.size();
  o->Mappings.Items = CopyArray(mappings_);
  // Five bytes, to include the terminating zero.
  memcpy(o->PartNames[0], "main", 5);
  o->ChildCount = (uint16_t)Children.size();
  o->Children = Children.empty() ? nullptr : new EObject[Children.size()]();
  // Each child fills its own slot in the parent's array, and its own children in turn.
  for (size_t i = 0; i < Children.size(); ++i) Children[i].Build(&o->Children[i]);
}
