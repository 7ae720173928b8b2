// The content sources these tests use are compiled into this program only.
#include "object_builder.cpp"
#include "object_file_writer.cpp"

#include "graphics/object_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/paths.h"

// Each Add call returns an index that a later call takes: textures feed surfaces, surfaces feed
// mappings, mappings feed columns, and columns and the group feed the box, so the calls cannot be
// reordered freely.
ObjectBuilder SmallModel(int childType) {
  ObjectBuilder b("body", 0, 2);
  b.LevelCount = 2;
  b.Distances[0] = Fixed(20);
  b.Distances[1] = Fixed(500);
  const int plain = b.AddTexture("", false);
  const int skin = b.AddTexture("SKIN", true);
  const int s0 = b.AddSurface("plain", plain, 0, 64, 64, 0, 0);
  const int s1 = b.AddSurface("right", skin, 0, 64, 16, 0, 0);
  const int s2 = b.AddSurface("left", skin, 4, 64, 16, 0, 16);
  const int m0 = b.AddMapping("plain", 0, 0, 0, 0, 0, s0, s0);
  const int m1 = b.AddMapping("side", 3, -2, 2, 0, 1.5, s1, s2);
  const int m2 = b.AddMapping("top", 2, 0.3, 0.8, 0, 1, s1, s1);
  const int paint = b.AddColumn("M3", {Colour4{200, 100, 50, 0}, Colour4{10, 20, 30, 0}}, m1);
  const int dark = b.AddColumn("D3", {Colour4{1, 2, 3, 9}, Colour4{1, 2, 3, 9}}, m2);
  b.AddColumn("E3", {Colour4{1, 2, 3, 0}, Colour4{1, 2, 3, 0}}, m0);
  const int g = b.AddGroup();
  b.Box(V3{0, 0, 0.6}, V3{0.9, 2.0, 0.4}, paint, dark, 0, 1, g);
  ObjectBuilder child("part", childType, 1);
  child.Flags = EObject::MirrorTwinBit;
  child.Position = V3{0.7, 1.2, 0.3};
  child.Heading = 1000;
  child.Roll = 300;
  // The child is a builder of its own: the indices it returns belong to it and must not be mixed
  // with those of the body.
  const int ct = child.AddTexture("", false);
  const int cs = child.AddSurface("plain", ct, 0, 64, 64, 0, 0);
  const int cm = child.AddMapping("plain", 1, 0.1, 0.4, 0, 1, cs, cs);
  const int cc = child.AddColumn("K_", {Colour4{20, 20, 20, 0}}, cm);
  child.Box(V3{0.2, 0, 0}, V3{0.1, 0.1, 0.1}, cc, -1, 0, 0, child.AddGroup());
  b.Children.push_back(child);
  return b;
}

std::string ReadWholeFile(const std::string& nativePath) {
  // Binary mode keeps the bytes as they were written. A file that cannot be opened gives an empty
  // string.
  std::ifstream in(nativePath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<unsigned char> WrittenImage(const EObject* object, int version) {
  const char* path = "fixture.zne";
  // The file name is fixed, so calls share one file. A failed write returns an empty vector
  // instead of reading what an earlier call left there.
  if (!WriteModelFile(object, path, version)) return {};
  const std::string bytes = ReadWholeFile(NativePath(path));
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}
