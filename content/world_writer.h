// Writes a track world record as the world file the loader reads, mirroring
// every reader, and checks the record first.
#pragma once
#include <string>

class World;
struct TrackPath;
struct BinaryFile;
struct EObject;

// Writes an object-file model (kind 0 duplicators); the content builder sets
// it, and without it such a world cannot be written.
extern void (*WorldModelWriter)(const EObject* object, BinaryFile& file, int version, int isRoot);

// Writes the world file (version 250) at the logical path; objects are
// written in the record's order. 1 on success; on failure *error says why.
// check 0 skips the record checks (for making damaged files). With a light
// file's logical path ("data\wld\<code>.lgh", the venue code's) the paths
// and the lighting records go there instead, as the loader then reads them.
int WriteWorldFile(const World& world, const char* logicalPath, std::string* error, int check = 1,
                   const char* lightPath = nullptr);
// The record checks alone: "" when the world can be written.
std::string CheckWorldRecord(const World& world);
void WritePathRecord(const TrackPath& path, BinaryFile& file);
