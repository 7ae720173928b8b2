// Knowledge files from any bytes, read against a line of twelve nodes: a
// file that is taken has finite values and curves inside the line, and a
// refused one leaves the line as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "race/racing_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  enum { Nodes = 12 };
  TrackPath path;
  path.NodeCount = Nodes;
  PathInfo line;
  line.Allocate(path);
  const std::string image = std::string("ZNPINF", 6) + std::string((const char*)data, size);
  const int result = line.LoadImage((const uint8_t*)image.data(), (int)image.size());
  FUZZ_CHECK(result >= -3 && result <= 1);
  if (result != 1) {
    FUZZ_CHECK(line.CurveCount == 0);
    for (int i = 0; i < Nodes; ++i) FUZZ_CHECK(line.Nodes[i].Offset == 0.0f && line.Nodes[i].Direction.x == 0.0f);
    return 0;
  }
  FUZZ_CHECK(line.CurveCount >= 0 && line.CurveCount <= MaxLineCurves);
  for (int c = 0; c < line.CurveCount; ++c) {
    const LineCurve& curve = line.Curves[c];
    FUZZ_CHECK(curve.Start >= 0 && curve.Start < Nodes && curve.End >= 0 && curve.End < Nodes);
    FUZZ_CHECK(curve.Start != curve.End);
  }
  for (int i = 0; i < Nodes; ++i) {
    const PathInfoNode& n = line.Nodes[i];
    FUZZ_CHECK(std::isfinite(n.Offset) && std::isfinite(n.TargetSpeed) && std::isfinite(n.Lateral) &&
               std::isfinite(n.Longitudinal) && std::isfinite(n.Bank) && std::isfinite(n.Direction.x) &&
               std::isfinite(n.Direction.y) && n.Direction.z == 0.0f);
  }
  return 0;
}
