#include "frame/file_helpers.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "frame/file_streams.h"
#include "platform/files.h"
#include "platform/paths.h"

// Minutes from 1 January 1601 to 1 January 1970.
static const uint32_t kMinutesTo1970 = 194074560u;

// Matches * (any run) and ? (any one character) without regard to case.
static bool WildcardMatch(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' ||
               tolower((unsigned char)*pattern) == tolower((unsigned char)*name)) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

static uint32_t WriteMinutes(const std::string& logical) {
  long minutes = 0;
  if (!FileWriteMinutes(logical.c_str(), &minutes)) return 0;
  return (uint32_t)minutes + kMinutesTo1970;
}

uint32_t FileTimeMinutes(const char* path) {
  if (!path || !*path) return 0;
  std::string logical(path);
  size_t slash = logical.find_last_of("\\/");
  std::string folder = slash == std::string::npos ? std::string() : logical.substr(0, slash);
  std::string pattern = slash == std::string::npos ? logical : logical.substr(slash + 1);
  if (pattern.find_first_of("*?") == std::string::npos) {
    FILE* f = OpenRegularFile(path);
    if (!f) return 0;
    fclose(f);
    return WriteMinutes(logical);
  }
  std::string native = NativePath(folder.c_str());
  DIR* dir = opendir(native.c_str());
  if (!dir) return 0;
  std::string first;
  while (dirent* entry = readdir(dir)) {
    if (!WildcardMatch(pattern.c_str(), entry->d_name)) continue;
    struct stat st{};
    if (stat((native + "/" + entry->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (first.empty() || strcasecmp(entry->d_name, first.c_str()) < 0) first = entry->d_name;
  }
  closedir(dir);
  if (first.empty()) return 0;
  return WriteMinutes(folder.empty() ? first : folder + "\\" + first);
}

uint32_t FileSize(const char* path) {
  FILE* f = OpenRegularFile(path);
  if (!f) return 0;
  struct stat st{};
  uint32_t size = fstat(fileno(f), &st) == 0 ? (uint32_t)st.st_size : 0;
  fclose(f);
  return size;
}

int TouchFile(const char* path) {
  if (!path || !*path) return 0;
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
  if (!ReadWholeFile(source, &data)) return 0;
  std::string target, temporary;
  FILE* out = BeginReplacement(destination, &target, &temporary);
  if (!out) return 0;
  int ok = data.empty() || fwrite(data.data(), 1, data.size(), out) == data.size();
  return FinishReplacement(out, ok, target, temporary);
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
      if (ferror(a) || ferror(b)) {
        result = 0;
        break;
      }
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
