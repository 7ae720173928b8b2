// The track maps "data\smx\%s%d.pth" (venue code, configuration from 1): the
// configuration's path nodes, drawn small on the track screen, and the lap
// length they give.
#pragma once

struct BinaryFile;

struct TrackMap {
  int NodeCount = 0;
  int Kept = 0;        // the file's second value, kept as read
  float Length = 0;    // metres round the nodes, closing the loop
  float* Points = nullptr;  // x, y per node (metres)
  float* Directions = nullptr;  // x, y per node

  TrackMap() = default;
  ~TrackMap() { Clear(); }
  TrackMap(const TrackMap&) = delete;
  TrackMap& operator=(const TrackMap&) = delete;
  void Clear();
};

// The map file's path for a venue code and configuration.
void TrackMapPath(char* out, int size, const char* code, int config);
// Reads a map from an opened map file's body. A count that the bytes left
// cannot hold, or a value that is not finite, leaves the map empty (length
// 0). 1 when read.
int ReadTrackMap(BinaryFile& file, TrackMap* map);
// Opens and reads; a missing or damaged file leaves the map empty.
int LoadTrackMap(const char* path, TrackMap* map);
