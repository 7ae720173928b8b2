/*
 * Reads a track's nodes from a binary file into flat arrays of x, y pairs and adds up the length
 * of the closed loop through them. LoadTrackMap opens the file and hands its body to ReadTrackMap,
 * which fills local arrays and gives them to the map only once every node has been read. Both
 * clear the map first, so a failed load leaves it empty instead of holding the previous track.
 */
#include "world/track_map.h"

#include <cmath>
#include <cstdio>

#include "frame/binary_file.h"
#include "frame/fixed_point.h"

enum { MapNodeBytes = 40, MapHeaderBytes = 8 };

void TrackMap::Clear() {
  delete[] Points;
  delete[] Directions;
  Points = Directions = nullptr;
  NodeCount = Kept = 0;
  Length = 0;
}

void TrackMapPath(char* out, int size, const char* code, int config) {
  snprintf(out, size, "data\\smx\\%s%d.pth", code ? code : "", config);
}

int ReadTrackMap(BinaryFile& file, TrackMap* map) {
  map->Clear();
  const int count = file.ReadInt();
  const int kept = file.ReadInt();
  if (file.PastEnd || count <= 0) return 0;
  // The nodes must be in the file: the count is checked against the bytes left.
  if (file.ReadPtr && file.ReadEnd && (long)count > (file.ReadEnd - file.ReadPtr) / MapNodeBytes) return 0;
  // This limit also holds when there is no buffer to measure, and keeps each array within 8 MB.
  if (count > (1 << 20)) return 0;
  float* points = new float[2 * (size_t)count];
  float* directions = new float[2 * (size_t)count];
  int good = 1;
  for (int i = 0; i < count && good; ++i) {
    const int x = file.ReadInt(), y = file.ReadInt();
    (void)file.ReadInt();  // height
    float values[7];
    for (float& v : values) v = file.ReadFloat();
    for (float v : values) good &= std::isfinite(v) ? 1 : 0;
    points[2 * i] = FixedToFloatValue(x);
    points[2 * i + 1] = FixedToFloatValue(y);
    directions[2 * i] = values[0];
    directions[2 * i + 1] = values[1];
  }
  if (!good || file.PastEnd) {
    delete[] points;
    delete[] directions;
    return 0;
  }
  double length = 0;
  for (int i = 0; i < count; ++i) {
    // The last node joins the first: with 4 nodes, i = 3 gives (3 + 1) % 4 = 0.
    const int next = (i + 1) % count;
    length += std::hypot((double)points[2 * next] - points[2 * i], (double)points[2 * next + 1] - points[2 * i + 1]);
  }
  map->NodeCount = count;
  map->Kept = kept;
  map->Length = (float)length;
  map->Points = points;
  map->Directions = directions;
  return 1;
}

int LoadTrackMap(const char* path, TrackMap* map) {
  map->Clear();
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(nullptr, path, "KVOPTH", &reserved, &version, 0, 0)) return 0;
  const int read = ReadTrackMap(file, map);
  file.Close();
  return read;
}
