/*
 * Turns the text source of each vehicle family into a binary object in three steps: ParseSource
 * fills and checks a VehicleSource, BuildVehicle makes geometry from it, and BuildVehicleObjects
 * writes and frees the result. The body is lofted through cross-sections, once for each level of
 * detail, from three separate lists: detailed, medium and hull. Textures, surfaces, mappings and
 * columns are added before the faces, because faces name their column by number. Steering wheel,
 * mirror and wings become child objects with a position of their own. A family that fails is
 * reported and the rest are still built.
 */
#include "vehicle_objects.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/object_file.h"
#include "object_builder.h"
#include "object_file_writer.h"
#include "platform/files.h"
#include "platform/paths.h"

const char* const VehicleFamilies[12] = {"PD", "VN", "KM", "TQ", "JW", "BY", "NE", "HO", "GU", "CA", "F8", "F1"};

namespace {

// One cross-section of the body: lengthwise position, half-width and bottom
// height of the body side, the belt line, and the top with its half-width.
struct Section {
  // Lists of sections must run from the rear to the front: Loft gives the first one the rear skin
  // and the last one the front skin.
  double Y, HalfWidth, Bottom, Belt, Top, TopHalfWidth;
  // More than 15 cm of height above the belt makes a cabin, which is what turns the upper sides to
  // glass.
  bool Cabin() const { return Top - Belt > 0.15; }
};

struct BoxShape {
  std::string Column;
  V3 Centre, Half;
  int FirstLevel, LastLevel;
};

struct WingShape {
  // Set by ReadWing; while it is false BuildVehicle adds no wing child.
  bool Present = false;
  double Y = 0, Z = 0, HalfSpan = 0, Chord = 0, Height = 0;
};

struct VehicleSource {
  std::string Family, Description;
  int Levels = 0;
  double Distances[4] = {};
  Colour4 Paint[2] = {{200, 30, 30, 0}, {30, 60, 160, 0}};
  // Sections make level 0, Hull the last level, and Medium the levels in between.
  std::vector<Section> Sections, Medium, Hull;
  std::vector<BoxShape> Boxes;
  std::vector<std::pair<std::string, BoxShape>> Lamps;
  BoxShape Dials{}, Plate{};
  bool HasDials = false, HasPlate = false, HasMirror = false;
  std::string DialFace = "s_clock";
  V3 Steering{0, 0, 0};
  double SteeringRadius = 0.18;
  V3 Mirror{0, 0, 0};
  WingShape RearWing, FrontWing;
  V3 Undertray{0, 0, 0.12}, BodyAero{0, 0, 0.5};
};

bool Fail(const std::string& where, const std::string& what) {
  fprintf(stderr, "vehicle objects: %s: %s\n", where.c_str(), what.c_str());
  return false;
}

bool ReadNumbers(std::istringstream& in, double* out, int n) {
  for (int i = 0; i < n; ++i)
    if (!(in >> out[i])) return false;
  return true;
}

bool ReadSection(std::istringstream& in, Section& s) {
  double v[6];
  if (!ReadNumbers(in, v, 6)) return false;
  s = Section{v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

bool ReadBox(std::istringstream& in, BoxShape& b, bool withLevels) {
  double v[6];
  if (!ReadNumbers(in, v, 6)) return false;
  b.Centre = V3{v[0], v[1], v[2]};
  b.Half = V3{v[3], v[4], v[5]};
  b.FirstLevel = 0;
  b.LastLevel = 0;
  // Only box lines carry levels; lamps, dials and plates keep the 0 to 0 set above.
  if (withLevels && !(in >> b.FirstLevel >> b.LastLevel)) return false;
  return true;
}

bool ReadWing(std::istringstream& in, WingShape& w) {
  double v[5];
  if (!ReadNumbers(in, v, 5)) return false;
  w = WingShape{true, v[0], v[1], v[2], v[3], v[4]};
  return true;
}

// Each line is a key and its values, with '#' starting a comment anywhere. Sections, boxes and
// lamps add up in file order, while another key given twice replaces the earlier value. The first
// bad line ends the read and is reported with its number; the checks on counts wait for the end,
// as lines may come in any order.
bool ParseSource(const std::string& path, const std::string& family, VehicleSource& src) {
  std::ifstream file(path);
  if (!file) return Fail(path, "cannot be read");
  src.Family = family;
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string key;
    if (!(in >> key)) continue;
    bool ok = true;
    if (key == "describe") {
      std::getline(in, src.Description);
    } else if (key == "levels") {
      // The count is tested before the distances are read, which keeps them inside the array:
      // "levels 3 20 60 150" reads three.
      ok = (in >> src.Levels) && src.Levels >= 2 && src.Levels <= 4 && ReadNumbers(in, src.Distances, src.Levels);
    } else if (key == "paint" || key == "paint2") {
      double c[3];
      ok = ReadNumbers(in, c, 3);
      src.Paint[key == "paint2"] = Colour4{(uint8_t)c[0], (uint8_t)c[1], (uint8_t)c[2], 0};
    } else if (key == "section" || key == "medium" || key == "hull") {
      Section s{};
      ok = ReadSection(in, s);
      (key == "section" ? src.Sections : key == "medium" ? src.Medium : src.Hull).push_back(s);
    } else if (key == "box") {
      BoxShape b;
      ok = (in >> b.Column) && ReadBox(in, b, true);
      src.Boxes.push_back(b);
    } else if (key == "lamp") {
      std::string name;
      BoxShape b;
      ok = (in >> name) && ReadBox(in, b, false);
      src.Lamps.emplace_back(name, b);
    } else if (key == "dials") {
      ok = src.HasDials = ReadBox(in, src.Dials, false);
    } else if (key == "dial_face") {
      // rfind from position 0 is a prefix test: the name must begin with s_clock and have at most
      // 15 characters.
      ok = (in >> src.DialFace) && src.DialFace.rfind("s_clock", 0) == 0 && src.DialFace.size() < 16;
    } else if (key == "plate") {
      ok = src.HasPlate = ReadBox(in, src.Plate, false);
    } else if (key == "steering") {
      double v[4];
      ok = ReadNumbers(in, v, 4);
      src.Steering = V3{v[0], v[1], v[2]};
      src.SteeringRadius = v[3];
    } else if (key == "mirror") {
      double v[3];
      ok = src.HasMirror = ReadNumbers(in, v, 3);
      src.Mirror = V3{v[0], v[1], v[2]};
    } else if (key == "rearwing" || key == "frontwing") {
      ok = ReadWing(in, key == "rearwing" ? src.RearWing : src.FrontWing);
    } else if (key == "undertray" || key == "bodyaero") {
      double v[3];
      ok = ReadNumbers(in, v, 3);
      (key == "undertray" ? src.Undertray : src.BodyAero) = V3{v[0], v[1], v[2]};
    } else {
      ok = false;
    }
    if (!ok) return Fail(path + ":" + std::to_string(number), "cannot read \"" + key + "\"");
  }
  if (!src.Levels) return Fail(path, "no levels");
  if (src.Sections.size() < 3 || src.Hull.size() < 2 || src.Hull.size() > 4)
    return Fail(path, "needs 3 or more sections and 2 to 4 hull sections");
  // With two levels there is nothing between body and hull, so medium sections may be left out.
  if (src.Levels > 2 && src.Medium.size() < 2) return Fail(path, "needs medium sections for 3 or more levels");
  return true;
}

// The columns of the body, in the order the body code uses them.
struct BodyColumns {
  // Column numbers as AddColumn returned them. Dials and Plate stay 0 without a dials or plate
  // line and are then not used.
  int Side, Top, Front, Rear, Sill, Glass, Black, Interior, Chrome, Dials, Plate;
  std::vector<std::pair<std::string, int>> Lamps;
  int Lamp(const std::string& name) const {
    for (const auto& l : Lamps)
      if (l.first == name) return l.second;
    // A lamp name that is not in kLampNames never got a column, so its box is drawn black.
    return Black;
  }
};

const char* const kLampNames[] = {"l_head", "l_tail", "l_brk", "l_cbrk", "l_rind", "l_find", "l_rev", "l_rfog", "l_ffog"};

Colour4 LampColour(const std::string& name) {
  if (name == "l_head" || name == "l_ffog") return Colour4{225, 225, 210, 0};
  if (name == "l_rev") return Colour4{200, 200, 200, 0};
  if (name == "l_rind" || name == "l_find") return Colour4{210, 120, 20, 0};
  return Colour4{130, 10, 10, 0};
}

// For body columns that look alike under both paints: the body carries two colours a column.
std::vector<Colour4> Same(Colour4 c) { return {c, c}; }

// A picture over the -y face of a box (dials towards the driver, the plate
// towards the car behind), mapped over the box's x and z.
int FacePictureColumn(ObjectBuilder& b, const char* texture, const BoxShape& box, Colour4 colour) {
  const int t = b.AddTexture(texture, false);
  const int s = b.AddSurface(texture, t, 0, 64, 64, 0, 0);
  const int m = b.AddMapping(texture, 2, box.Centre.x - box.Half.x, box.Centre.x + box.Half.x,
                             box.Centre.z - box.Half.z, box.Centre.z + box.Half.z, s, s);
  return b.AddColumn("L_", Same(colour), m);
}

// Skin regions and mappings (documented in content/vehicles/README).
BodyColumns AddBodyLists(ObjectBuilder& b, const VehicleSource& src) {
  // The box of the detailed sections sets the scale of the skin mappings. The medium and hull
  // bodies use the same columns, so the skin stays in place when the level changes.
  double minY = 1e9, maxY = -1e9, maxW = 0, minZ = 1e9, maxZ = -1e9;
  for (const Section& s : src.Sections) {
    minY = std::min(minY, s.Y);
    maxY = std::max(maxY, s.Y);
    maxW = std::max(maxW, std::max(s.HalfWidth, s.TopHalfWidth));
    minZ = std::min(minZ, s.Bottom);
    maxZ = std::max(maxZ, s.Top);
  }
  const int plain = b.AddTexture("", false);
  const int skin = b.AddTexture("SKIN", true);
  const int plainSurface = b.AddSurface("plain", plain, 0, 64, 64, 0, 0);
  // The five regions share the picture without overlapping: right in rows 0 to 15, left in 16 to
  // 31, top in 32 to 47, then rear and front side by side from row 48.
  const int right = b.AddSurface("skin_right", skin, 0, 64, 16, 0, 0);
  const int left = b.AddSurface("skin_left", skin, 4, 64, 16, 0, 16);
  const int top = b.AddSurface("skin_top", skin, 0, 32, 16, 0, 32);
  const int front = b.AddSurface("skin_front", skin, 0, 32, 16, 32, 48);
  const int rear = b.AddSurface("skin_rear", skin, 0, 32, 16, 0, 48);
  const int plainMap = b.AddMapping("plain", 0, 0, 0, 0, 0, plainSurface, plainSurface);
  const int sideMap = b.AddMapping("side", 3, minY, maxY, minZ, maxZ, right, left);
  const int topMap = b.AddMapping("top", 5, -maxW, maxW, minY, maxY, top, top);
  const int frontMap = b.AddMapping("front", 1, -maxW, maxW, minZ, maxZ, front, front);
  const int rearMap = b.AddMapping("rear", 2, -maxW, maxW, minZ, maxZ, rear, rear);
  BodyColumns c{};
  c.Side = b.AddColumn("M1", {src.Paint[0], src.Paint[1]}, sideMap);
  c.Top = b.AddColumn("C1", {src.Paint[0], src.Paint[1]}, topMap);
  c.Front = b.AddColumn("C1", {src.Paint[0], src.Paint[1]}, frontMap);
  c.Rear = b.AddColumn("C1", {src.Paint[0], src.Paint[1]}, rearMap);
  c.Sill = b.AddColumn("D1", {src.Paint[0], src.Paint[1]}, sideMap);
  c.Glass = b.AddColumn("G_", Same(Colour4{30, 40, 50, 0}), plainMap);
  c.Black = b.AddColumn("K_", Same(Colour4{22, 22, 24, 0}), plainMap);
  c.Interior = b.AddColumn("I0", {Colour4{70, 66, 60, 0}, Colour4{40, 40, 44, 0}}, plainMap);
  c.Chrome = b.AddColumn("S0", Same(Colour4{170, 170, 175, 0}), plainMap);
  if (src.HasDials) c.Dials = FacePictureColumn(b, src.DialFace.c_str(), src.Dials, Colour4{255, 255, 255, 1});
  if (src.HasPlate) c.Plate = FacePictureColumn(b, "s_plate", src.Plate, Colour4{255, 255, 255, 0});
  for (const char* name : kLampNames) {
    bool used = false;
    // Several lamps of one name share a single column, and names the source does not use add
    // nothing.
    for (const auto& l : src.Lamps) used = used || l.first == name;
    if (!used) continue;
    // The lamp groups know a lamp by its mapping's name. Its texture entry,
    // one of its own, is unnamed: the lamp draws in the plain material.
    const int t = b.AddTexture("", false);
    const int s = b.AddSurface(name, t, 0, 64, 64, 0, 0);
    const int m = b.AddMapping(name, 0, 0, 0, 0, 0, s, s);
    c.Lamps.emplace_back(name, b.AddColumn("L_", Same(LampColour(name)), m));
  }
  return c;
}

// The right half of a section, bottom to top, with as many points as asked.
std::vector<V3> Profile(const Section& s, int points) {
  // The shoulder lies 4 cm above the belt but never above the top: belt 0.80 with top 0.82 gives
  // 0.82.
  const double shoulderZ = std::min(s.Belt + 0.04, s.Top);
  // Two points run straight from bottom to top and skip the belt. Any count other than 2 or 3
  // gives the five-point profile.
  if (points == 2) return {{s.HalfWidth, s.Y, s.Bottom}, {s.TopHalfWidth, s.Y, s.Top}};
  if (points == 3) return {{s.HalfWidth, s.Y, s.Bottom}, {s.HalfWidth, s.Y, s.Belt}, {s.TopHalfWidth, s.Y, s.Top}};
  return {{s.HalfWidth * 0.92, s.Y, s.Bottom},
          {s.HalfWidth, s.Y, s.Bottom + (s.Belt - s.Bottom) * 0.35},
          {s.HalfWidth, s.Y, s.Belt},
          {s.HalfWidth - 0.05 * (s.HalfWidth - s.TopHalfWidth), s.Y, shoulderZ},
          {s.TopHalfWidth, s.Y, s.Top}};
}

// A closed loft through the sections: the sides (mirrored), the roof and the
// floor across the middle, and both ends.
void Loft(ObjectBuilder& b, const std::vector<Section>& sections, const std::vector<int>& counts,
          const BodyColumns& c, int level, int sideGroup, int spanGroup, int endGroup, bool detailed) {
  // The mean of the sections, a point inside the body. Roof and floor quads list their corners in
  // the same order though they face opposite ways, and so do the two ends, so this point is what
  // sets them apart.
  double cy = 0, cz = 0;
  for (const Section& s : sections) cy += s.Y / sections.size(), cz += (s.Bottom + s.Top) / 2 / sections.size();
  const V3 centre{0, cy, cz};
  std::vector<std::vector<PointRef>> rings;
  for (size_t i = 0; i < sections.size(); ++i) {
    std::vector<PointRef> ring;
    // Only the right half becomes points; the left half is the same index with the mirror flag,
    // through twin.
    for (const V3& p : Profile(sections[i], counts[i])) ring.push_back(b.Point(p.x, p.y, p.z));
    rings.push_back(ring);
  }
  auto twin = [](PointRef r) { return PointRef{r.Index, true}; };
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const Section &sa = sections[i], &sb = sections[i + 1];
    const std::vector<PointRef>&a = rings[i], &bb = rings[i + 1];
    // One cabin end is enough, so the sides beside the windscreen are glazed too.
    const bool cabin = sa.Cabin() || sb.Cabin();
    const double belt = (sa.Belt + sb.Belt) / 2;
    // Zip the two profiles together from the bottom up.
    size_t ia = 0, ib = 0;
    const V3 pa0 = Profile(sa, counts[i])[0];
    (void)pa0;
    while (ia + 1 < a.size() || ib + 1 < bb.size()) {
      const double ta = a.size() > 1 ? (double)(ia + 1) / (a.size() - 1) : 2;
      const double tb = bb.size() > 1 ? (double)(ib + 1) / (bb.size() - 1) : 2;
      // The ring whose next point lies lower in proportion moves on, ring a on a tie, and a
      // finished ring waits. Two points against three: b steps at 0.5, then a at 1, then b at 1,
      // which makes 3 triangles, one for each step.
      const bool stepA = ib + 1 >= bb.size() || (ia + 1 < a.size() && ta <= tb);
      PointRef p0 = a[ia], p1 = bb[ib], p2 = stepA ? a[ia + 1] : bb[ib + 1];
      // The height of the triangle decides on glass. For a medium cabin span with bottom 0.2, belt
      // 0.8 and top 1.2, the lower triangles give 0.5 and stay paint, the upper ones give 1.0,
      // above 0.82, and become glass.
      const double zMid = (Profile(sa, counts[i])[stepA ? ia + 1 : ia].z + Profile(sb, counts[i + 1])[ib].z) / 2;
      int column = c.Side;
      if (cabin && zMid > belt + 0.02) column = c.Glass;
      else if (detailed && ia == 0 && ib == 0) column = c.Sill;
      b.Triangle(p0, p1, p2, column, level, sideGroup, true, centre);
      if (stepA) ++ia;
      else ++ib;
    }
    // The panel between a cabin section and a lower one is the windscreen or the rear window; the
    // coarser levels keep it in the roof's column.
    const bool windscreen = sa.Cabin() != sb.Cabin();
    const PointRef ta = a.back(), tb = bb.back(), ba = a.front(), bf = bb.front();
    b.Quad(ta, tb, twin(tb), twin(ta), windscreen && detailed ? c.Glass : c.Top, level, spanGroup, false, centre);
    b.Quad(ba, bf, twin(bf), twin(ba), c.Black, level, spanGroup, false, centre);
  }
  for (int end = 0; end < 2; ++end) {
    const std::vector<PointRef>& r = end ? rings.back() : rings.front();
    const int column = end ? c.Front : c.Rear;
    // A fan from the bottom point fills the bulge outside the line from bottom to top; the quad
    // below fills the middle. A ring of two points has no bulge and gets no fan.
    for (size_t k = 1; k + 1 < r.size(); ++k) b.Triangle(r[0], r[k], r[k + 1], column, level, endGroup, true, centre);
    b.Quad(r.front(), r.back(), twin(r.back()), twin(r.front()), column, level, endGroup, false, centre);
  }
}

int ColumnByName(const BodyColumns& c, const std::string& name) {
  if (name == "paint") return c.Side;
  if (name == "top") return c.Top;
  if (name == "glass") return c.Glass;
  if (name == "interior") return c.Interior;
  if (name == "chrome") return c.Chrome;
  return c.Black;
}

ObjectBuilder PlainChild(const char* name, int type, V3 position, int levels, double nearFar) {
  ObjectBuilder b(name, type, 1);
  b.Position = position;
  b.LevelCount = levels;
  // Evenly spaced: 40 with two levels gives 40 and 80.
  for (int i = 0; i < levels; ++i) b.Distances[i] = Fixed(nearFar * (i + 1));
  return b;
}

int AddPlainColumn(ObjectBuilder& b, Colour4 colour, const char* texture) {
  const int t = b.AddTexture(texture, false);
  const int s = b.AddSurface(texture[0] ? texture : "plain", t, 0, 64, 64, 0, 0);
  const int m = b.AddMapping("plain", 0, 0, 0, 0, 0, s, s);
  return b.AddColumn("K_", {colour}, m);
}

ObjectBuilder SteeringWheel(const VehicleSource& src) {
  ObjectBuilder b = PlainChild("steer", 2, src.Steering, 1, 10);
  const int black = AddPlainColumn(b, Colour4{25, 25, 25, 0}, "");
  const int g = b.AddGroup();
  const double r = src.SteeringRadius, t = 0.015;
  // A rim in the x-y plane about the column's axis (z), with a hub.
  b.Box(V3{0, r, 0}, V3{r * 0.7, t, t}, black, -1, 0, 0, g);
  b.Box(V3{0, -r, 0}, V3{r * 0.7, t, t}, black, -1, 0, 0, g);
  b.Box(V3{r, 0, 0}, V3{t, r * 0.7, t}, black, -1, 0, 0, g);
  b.Box(V3{0, 0, 0}, V3{0.04, 0.04, 0.03}, black, -1, 0, 0, g);
  // The spoke reaches from the hub's centre to the rim: it is centred at half the radius and
  // extends half the radius each way.
  b.Box(V3{0, -r * 0.5, 0}, V3{0.015, r * 0.5, 0.01}, black, -1, 0, 0, g);
  return b;
}

ObjectBuilder MirrorChild(const VehicleSource& src) {
  ObjectBuilder b = PlainChild("mirror", 10, src.Mirror, 1, 15);
  const int housing = AddPlainColumn(b, Colour4{25, 25, 25, 0}, "");
  const int glass = AddPlainColumn(b, Colour4{255, 255, 255, 1}, "s_mirr");
  b.Box(V3{0, 0, 0}, V3{0.11, 0.015, 0.03}, housing, glass, 0, 0, b.AddGroup());
  return b;
}

ObjectBuilder WingChild(const char* name, int type, const WingShape& w, Colour4 colour) {
  // Two levels: the far one keeps the main plane and the end plates and drops the small second
  // plane.
  ObjectBuilder b = PlainChild(name, type, V3{0, w.Y, w.Z}, 2, 40);
  const int main = AddPlainColumn(b, colour, "");
  const int black = AddPlainColumn(b, Colour4{25, 25, 25, 0}, "");
  const int g = b.AddGroup();
  const double t = 0.012;
  b.Box(V3{0, 0, 0}, V3{w.HalfSpan, w.Chord / 2, t}, main, -1, 0, 1, g);
  b.Box(V3{0, -w.Chord * 0.45, w.Chord * 0.15}, V3{w.HalfSpan, w.Chord / 5, t}, main, -1, 0, 0, g);
  // Sized so that the plate starts level with the underside of the main plane, at -t, and ends at
  // Height - t.
  b.Box(V3{w.HalfSpan, 0, w.Height / 2 - t}, V3{0.01, w.Chord / 2 + 0.02, w.Height / 2}, black, -1, 0, 1, g);
  return b;
}

// src must have passed ParseSource, which guarantees the section counts that Loft relies on when
// it takes the first and the last ring. Build fills out at the very end, and the caller frees it.
bool BuildVehicle(const VehicleSource& src, EObject* out) {
  ObjectBuilder b(src.Family.c_str(), 0, 2);
  b.LevelCount = src.Levels;
  for (int i = 0; i < src.Levels; ++i) b.Distances[i] = Fixed(src.Distances[i]);
  const BodyColumns c = AddBodyLists(b, src);
  const int sides = b.AddGroup(), spans = b.AddGroup(), ends = b.AddGroup(), boxes = b.AddGroup();
  const int hullLevel = src.Levels - 1;
  // Level 0: the detailed body with its lamps, dials and plate.
  Loft(b, src.Sections, std::vector<int>(src.Sections.size(), 5), c, 0, sides, spans, ends, true);
  // The middle levels (one of three, two of four) share the medium body, so
  // that no level between the detailed body and the hull is left empty.
  for (int level = 1; level < hullLevel; ++level)
    Loft(b, src.Medium, std::vector<int>(src.Medium.size(), 3), c, level, sides, spans, ends, false);
  std::vector<int> hullCounts(src.Hull.size(), 3);
  // The hull's ends drop to two points, which makes each end a single quad.
  hullCounts.front() = hullCounts.back() = 2;
  Loft(b, src.Hull, hullCounts, c, hullLevel, sides, spans, ends, false);
  for (const BoxShape& box : src.Boxes) {
    // Boxes never reach the hull. With three levels a box for 0 to 3 is cut to 0 to 1, and one for
    // level 2 alone is dropped.
    const int last = std::min(box.LastLevel, hullLevel - 1);
    if (box.FirstLevel <= last) b.Box(box.Centre, box.Half, ColumnByName(c, box.Column), -1, box.FirstLevel, last, boxes);
  }
  for (const auto& lamp : src.Lamps)
    b.Box(lamp.second.Centre, lamp.second.Half, c.Lamp(lamp.first), -1, 0, 0, boxes);
  if (src.HasDials) b.Box(src.Dials.Centre, src.Dials.Half, c.Interior, c.Dials, 0, 0, boxes);
  if (src.HasPlate) b.Box(src.Plate.Centre, src.Plate.Half, c.Black, c.Plate, 0, 0, boxes);

  b.Children.push_back(SteeringWheel(src));
  if (src.HasMirror) b.Children.push_back(MirrorChild(src));
  if (src.RearWing.Present) b.Children.push_back(WingChild("rearwing", 6, src.RearWing, src.Paint[0]));
  if (src.FrontWing.Present) b.Children.push_back(WingChild("frontwing", 7, src.FrontWing, src.Paint[0]));
  // These two children have a position but no faces, and are added for every vehicle.
  b.Children.push_back(PlainChild("undertray", 8, src.Undertray, 1, 1000));
  b.Children.push_back(PlainChild("bodyaero", 9, src.BodyAero, 1, 1000));
  b.Build(out);
  return true;
}

}  // namespace

int BuildVehicleObjects(const char* contentDir, const char* gameDir) {
  // The output paths are relative, so the program folder is pointed at gameDir meanwhile and put
  // back at the end. The loop goes on after a failure instead of returning, which would leave the
  // caller with the changed folder.
  const std::string oldFolder = ProgramFolder();
  SetProgramFolder(gameDir);
  CreateDirectoryA("data");
  CreateDirectoryA("data\\veh");
  int ok = 1;
  for (const char* family : VehicleFamilies) {
    VehicleSource src;
    const std::string source = std::string(contentDir) + "/vehicles/" + family + ".txt";
    if (!ParseSource(source, family, src)) {
      ok = 0;
      continue;
    }
    EObject object;
    BuildVehicle(src, &object);
    char path[64];
    snprintf(path, sizeof path, "data\\veh\\%s.vob", family);
    if (!WriteModelFile(&object, path, ModelFileVersion)) {
      Fail(path, "could not be written");
      ok = 0;
    }
    EObject::Free(&object);
  }
  SetProgramFolder(oldFolder.c_str());
  return ok;
}
