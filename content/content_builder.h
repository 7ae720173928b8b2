// The content builder: every generator writes one kind of default data below
// the game folder, through the program's own format code, the same bytes on
// every run. To add a kind, write its generator in a file of its own and add
// it to ContentGenerators (generators.cpp).
#pragma once
#include <string>

struct ContentContext {
  std::string SourceFolder;  // content/ of the source tree
};

struct ContentGenerator {
  const char* Name;
  // 1 on success; on failure a line on stderr says why.
  int (*Build)(const ContentContext& context);
};

extern const ContentGenerator ContentGenerators[];
extern const int ContentGeneratorCount;

int BuildVectorFont(const ContentContext& context);
int BuildPanelPictures(const ContentContext& context);
int BuildPictures(const ContentContext& context);
int BuildHumanSystem(const ContentContext& context);
int BuildDriverMoves(const ContentContext& context);
int BuildHelmet(const ContentContext& context);
int BuildProfileDefaults(const ContentContext& context);
int BuildHelpFile(const ContentContext& context);
int BuildVenues(const ContentContext& context);
int BuildSoundSamples(const ContentContext& context);
int BuildMusic(const ContentContext& context);
// The training lessons "data\lesson\*" from content/lessons.
int BuildLessons(const ContentContext& context);
// The car selection's thumbnails "data\pic\x_<code>.jpg" (after the vehicle objects).
int BuildCarThumbnails(const ContentContext& context);

// Makes every folder of a logical path below the game folder ("data\pic\x.raw"
// makes "data" and "data\pic").
void MakeFoldersFor(const char* logicalPath);
// Writes a file that has no header of its own (pictures, notices). 1 on success.
int WriteWholeFile(const char* logicalPath, const void* data, size_t size);
// A file of the source tree, whole; false when it cannot be read.
bool ReadSourceFile(const std::string& path, std::string* contents);
