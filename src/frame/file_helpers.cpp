/*
 * Answers questions about whole files and creates, copies or compares them. Sources are opened
 * with OpenRegularFile, and a failure comes back as 0 from each function. Copying goes through
 * memory: ReadWholeFile collects the source, and ReplaceFileContents then writes the destination.
 */
#include "frame/file_helpers.h"

#include <cstring>
#include <string>
#include <vector>

#include "frame/file_streams.h"
#include "frame/replace_file.h"
#include "platform/files.h"
#include "platform/folders.h"

// Minutes from 1 January 1601 to 1 January 1970.
static const uint32_t kMinutesTo1970 = 194074560u;

uint32_t FileTimeMinutes(const char* path) {
  if (!path || !*path) return 0;
  const char* name = path + strlen(path);
  while (name > path && name[-1] != '\\' && name[-1] != '/') --name;
  long minutes = 0;
  // Only the last part of the path is searched for wildcards; a folder name is not.
  if (!strpbrk(name, "*?")) {
    FILE* f = OpenRegularFile(path);
    if (!f) return 0;
    fclose(f);
    if (!FileWriteMinutes(path, &minutes)) return 0;
  } else {
    std::vector<FolderFile> found = FindFiles(path);
    if (found.empty()) return 0;
    minutes = (long)(found.front().WriteSeconds / 60);
  }
  // Moves the start from 1970 to 1601: 134774 days x 1440 minutes = 194074560.
  return (uint32_t)minutes + kMinutesTo1970;
}

uint32_t FileSize(const char* path) {
  FILE* f = OpenRegularFile(path);
  if (!f) return 0;
  uint64_t bytes = 0;
  uint32_t size = IsRegularFileStream(f, &bytes) ? (uint32_t)bytes : 0;
  fclose(f);
  return size;
}

int TouchFile(const char* path) {
  if (!path || !*path) return 0;
  // Append mode creates a missing file but keeps existing contents, which "w" would erase.
  FILE* f = OpenFile(path, "a");
  if (!f) return 0;
  return fclose(f) == 0 ? 1 : 0;
}

// Reads a whole file; 0 on any failure.
static int ReadWholeFile(const char* path, std::vector<unsigned char>* data) {
  FILE* f = OpenRegularFile(path);
  if (!f) return 0;
  unsigned char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) data->insert(data->end(), chunk, chunk + got);
  int ok = ferror(f) ? 0 : 1;
  fclose(f);
  return ok;
}

int CopyFileData(const char* source, const char* destination) {
  std::vector<unsigned char> data;
  // The source is complete in memory before the destination is touched, so a read error cannot
  // damage it.
  if (!ReadWholeFile(source, &data)) return 0;
  return ReplaceFileContents(destination, data.data(), data.size());
}

int CompareFiles(const char* first, const char* second) {
  FILE* a = OpenRegularFile(first);
  FILE* b = OpenRegularFile(second);
  int result = 0;
  if (a && b) {
    std::vector<unsigned char> bufferA(65536), bufferB(65536);
    result = 1;
    for (;;) {
      size_t gotA = fread(bufferA.data(), 1, bufferA.size(), a);
      size_t gotB = fread(bufferB.data(), 1, bufferB.size(), b);
      // A read error also shortens the count, so it is tested before the counts are compared and
      // taken for a difference.
      if (ferror(a) || ferror(b)) {
        result = 0;
        break;
      }
      // Equal counts make the memcmp length valid for both buffers. Files of 70000 and 65536 bytes
      // with the same start match in the first round, then 4464 against 0 gives 2.
      if (gotA != gotB || memcmp(bufferA.data(), bufferB.data(), gotA) != 0) {
        result = 2;
        break;
      }
      if (gotA == 0) break;
    }
  }
  if (a) fclose(a);
  if (b) fclose(b);
  return result;
}
