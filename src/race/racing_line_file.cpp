// The knowledge file of a racing line: "ZNPINF" version 246, the node
// records (offset, speed, accelerations, bank, direction) and the curves'
// start and end nodes and lengths. Versions 226-228 have no bank.
#include <cmath>
#include <cstring>

#include "frame/binary_file.h"
#include "race/racing_line.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

namespace {

// Versions above 246 and below 226 are turned away, and up to and including 228 a node record has
// no bank.
constexpr int KnowledgeVersion = 246, OldestVersion = 226, BanklessVersion = 228;

int Finite(float v) { return std::isfinite(v); }

// The body after the header; the load result (1, or -2 damaged, -3 refused
// with its message shown).
int ReadBody(PathInfo& line, BinaryFile& file, int version, long left) {
  if (version < OldestVersion) {
    AddMessage("Obsolete info", &LightRed, -1);
    return -3;
  }
  // Six floats make 24 bytes and the bank makes 28, so version 228 reads 24 a node and 229 reads
  // 28.
  const int nodeBytes = version <= BanklessVersion ? 24 : 28;
  if (left < 4) return -2;
  const int n = file.ReadInt();
  left -= 4;
  if (n != line.NodeCount) {
    AddMessage("Wrong number of nodes", &LightRed, -1);
    return -3;
  }
  // Checked before allocating. The 4 bytes held back are the curve count: 100 nodes of 28 bytes
  // need 2804 bytes left.
  if (n <= 0 || (long)n * nodeBytes > left - 4) return -2;
  // The records go into a separate array, so a body refused further down leaves the line as it
  // was.
  PathInfoNode* nodes = new PathInfoNode[n];
  memset(nodes, 0, sizeof(PathInfoNode) * n);
  int sound = 1;
  for (int i = 0; i < n; ++i) {
    PathInfoNode& node = nodes[i];
    node.Offset = file.ReadFloat();
    node.TargetSpeed = file.ReadFloat();
    node.Lateral = file.ReadFloat();
    node.Longitudinal = file.ReadFloat();
    node.Bank = version <= BanklessVersion ? 0.0f : file.ReadFloat();
    node.Direction.x = file.ReadFloat();
    node.Direction.y = file.ReadFloat();
    node.Direction.z = 0.0f;
    // One bad float spoils the whole file, but the loop reads on and the verdict falls once, after
    // the curve count.
    sound &= Finite(node.Offset) && Finite(node.TargetSpeed) && Finite(node.Lateral) && Finite(node.Longitudinal) &&
             Finite(node.Bank) && Finite(node.Direction.x) && Finite(node.Direction.y);
  }
  left -= (long)n * nodeBytes;
  const int count = file.ReadInt();
  left -= 4;
  // A curve takes three ints, 12 bytes. The upper bound also keeps the loop below inside the fixed
  // array.
  if (!sound || count < 0 || count > MaxLineCurves || (long)count * 12 > left) {
    delete[] nodes;
    return -2;
  }
  LineCurve curves[MaxLineCurves];
  for (int i = 0; i < count; ++i) {
    LineCurve& c = curves[i];
    c = LineCurve{};
    c.Start = file.ReadInt();
    c.End = file.ReadInt();
    c.Length = file.ReadInt();
    c.Settled = 1;
    // Both ends must index a node, and equal ends would give a curve that spans no nodes.
    if (c.Start < 0 || c.Start >= n || c.End < 0 || c.End >= n || c.Start == c.End) sound = 0;
  }
  if (!sound || file.PastEnd) {
    delete[] nodes;
    return -2;
  }
  // Curvature, grip and point are not in the file, so they are carried over from the line before
  // the copy overwrites its records with zeros.
  for (int i = 0; i < n; ++i) {
    nodes[i].Curvature = line.Nodes[i].Curvature;
    nodes[i].Grip = line.Nodes[i].Grip;
    nodes[i].Point = line.Nodes[i].Point;
  }
  memcpy(line.Nodes, nodes, sizeof(PathInfoNode) * n);
  delete[] nodes;
  line.SetCurves(curves, count);
  return 1;
}

// Only the later version is caught here; one that is too old goes on to ReadBody, which shows a
// message for it.
int CheckedVersion(int version) { return version > KnowledgeVersion ? -1 : 0; }

}  // namespace

int PathInfo::Save(const char* fileName) const {
  BinaryFile file;
  if (!file.Create(nullptr, fileName, "ZNPINF", 0, KnowledgeVersion)) return 0;
  // Writes the float's bit pattern as an int, not its rounded value.
  auto f = [&file](float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    file.WriteInt((int)bits);
  };
  // The order of the writes must match the reads in ReadBody.
  file.WriteInt(NodeCount);
  for (int i = 0; i < NodeCount; ++i) {
    const PathInfoNode& node = Nodes[i];
    f(node.Offset);
    f(node.TargetSpeed);
    f(node.Lateral);
    f(node.Longitudinal);
    f(node.Bank);
    f(node.Direction.x);
    f(node.Direction.y);
  }
  file.WriteInt(CurveCount);
  for (int i = 0; i < CurveCount; ++i) {
    file.WriteInt(Curves[i].Start);
    file.WriteInt(Curves[i].End);
    file.WriteInt(Curves[i].Length);
  }
  return file.Close();
}

int PathInfo::Load(const char* fileName) {
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(nullptr, fileName, "ZNPINF", &reserved, &version, 255, 0)) return 0;
  int result = CheckedVersion(version);
  if (result == 0) result = ReadBody(*this, file, version, (long)(file.ReadEnd - file.ReadPtr));
  file.Close();
  return result;
}

int PathInfo::LoadImage(const uint8_t* data, int size) {
  // The header is 8 bytes: the six letters, then two more. The size is tested before the letters
  // are compared, so a short image is not read past its end.
  if (!data || size < 8 || memcmp(data, "ZNPINF", 6)) return -2;
  BinaryFile file;
  int reserved = 0, version = 0;
  file.OpenMemory(data, size, &reserved, &version);
  int result = CheckedVersion(version);
  if (result == 0) result = ReadBody(*this, file, version, (long)size - 8);
  file.Close();
  return result;
}
