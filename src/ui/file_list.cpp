#include "ui/file_list.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "ui/language.h"

void (*FileListBetweenPasses)() = nullptr;

int MatchFilePattern(const char* pattern, const char* name) {
  const char* star = nullptr;  // the last '*' seen, and where its run ends
  const char* resume = nullptr;
  while (*name) {
    unsigned char p = (unsigned char)*pattern, c = (unsigned char)*name;
    if (p == '*') {
      star = pattern++;
      resume = name;
    } else if (p && (p == '?' || tolower(p) == tolower(c))) {
      pattern++;
      name++;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return 0;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == 0;
}

namespace {

// At most n - 1 characters of text, zero-terminated.
void CopyText(char* out, size_t n, const char* text) {
  size_t length = strnlen(text, n - 1);
  memcpy(out, text, length);
  out[length] = 0;
}

struct FoundFile {
  std::string Name;
  struct timespec WriteTime;
};

// The regular files of the pattern's folder whose names match its last part,
// in name order.
std::vector<FoundFile> SearchFiles(const char* pattern) {
  std::vector<FoundFile> found;
  std::string logical(pattern);
  size_t cut = logical.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? "." : logical.substr(0, cut);
  std::string mask = cut == std::string::npos ? logical : logical.substr(cut + 1);
  std::string native = NativePath(folder.empty() ? "\\" : folder.c_str());
  DIR* dir = opendir(native.c_str());
  if (!dir) return found;
  while (dirent* e = readdir(dir)) {
    if (!MatchFilePattern(mask.c_str(), e->d_name)) continue;
    struct stat st{};
    std::string full = native + "/" + e->d_name;
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({e->d_name, st.st_mtim});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
    int c = strcasecmp(a.Name.c_str(), b.Name.c_str());
    return c ? c < 0 : a.Name < b.Name;
  });
  return found;
}

int EndsInStar(const char* pattern) {
  size_t n = strlen(pattern);
  return n && pattern[n - 1] == '*';
}

void FillEntry(FileListEntry& entry, const FoundFile& file, int keepExtension, int maxNameLength, int mark) {
  entry = FileListEntry{};
  CopyText(entry.Name, (size_t)maxNameLength, file.Name.c_str());
  if (!keepExtension) {
    char* dot = strrchr(entry.Name, '.');
    if (dot) *dot = 0;
  }
  CopyText(entry.DisplayName, sizeof entry.DisplayName, entry.Name);
  time_t seconds = file.WriteTime.tv_sec;
  struct tm t{};
  gmtime_r(&seconds, &t);
  snprintf(entry.Time, sizeof entry.Time, "%.2d:%.2d.%.2d", t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  snprintf(entry.Date, sizeof entry.Date, "%d/%d/%.2d", t.tm_mday % 100, (t.tm_mon + 1) % 100, t.tm_year % 100);
  entry.FileTime = (uint64_t)((int64_t)seconds + 11644473600LL) * 10000000ULL + (uint64_t)file.WriteTime.tv_nsec / 100;
  entry.Mark = (uint8_t)mark;
}

// Cuts name at its last dot into out (n bytes).
void WithoutExtension(const char* name, char* out, size_t n) {
  CopyText(out, n, name ? name : "");
  char* dot = strrchr(out, '.');
  if (dot) *dot = 0;
}

}  // namespace

FileList::~FileList() { Clear(); }

void FileList::Clear() {
  delete[] Entries;
  Entries = nullptr;
  Count = 0;
  Selected = -1;
}

int FileList::Accept(const char* name, const char* excludePrefix, int strict) const {
  if (excludePrefix && excludePrefix[0] && strncasecmp(name, excludePrefix, strlen(excludePrefix)) == 0) return 0;
  if (!strict) return 1;
  if (strcasecmp(name, "cestina.txt") == 0) return 0;
  for (int i = 0; i < MaxNameLength - 1 && name[i]; i++)
    if ((unsigned char)name[i] >= 127) return 0;
  return 1;
}

int FileList::Scan(const char* pattern, int byDate, int maxNameLength, const char* excludePrefix, int strict,
                   const char* secondPattern) {
  Clear();
  MaxNameLength = std::clamp(maxNameLength, 1, 64);
  const char* patterns[2] = {pattern, secondPattern};

  int counted = 0;
  for (const char* p : patterns)
    if (p)
      for (const FoundFile& file : SearchFiles(p))
        if (Accept(file.Name.c_str(), excludePrefix, strict)) counted++;
  if (!counted) return 0;
  if (FileListBetweenPasses) FileListBetweenPasses();

  Entries = new FileListEntry[counted]();
  // The folder may change between the passes: only what is filled counts.
  int filled = 0;
  for (int which = 0; which < 2 && filled < counted; which++) {
    const char* p = patterns[which];
    if (!p) continue;
    for (const FoundFile& file : SearchFiles(p)) {
      if (filled >= counted) break;
      if (!Accept(file.Name.c_str(), excludePrefix, strict)) continue;
      FileListEntry entry;
      FillEntry(entry, file, EndsInStar(p), MaxNameLength, which);
      int at = 0;
      if (byDate) {
        while (at < filled && Entries[at].FileTime > entry.FileTime) at++;
      } else {
        while (at < filled && strcasecmp(Entries[at].Name, entry.Name) < 0) at++;
      }
      for (int i = filled; i > at; i--) Entries[i] = Entries[i - 1];
      Entries[at] = entry;
      filled++;
    }
  }
  Count = filled;
  if (!Count) Clear();
  return Count;
}

int FileList::MarkAll() {
  for (int i = 0; i < Count; i++) Entries[i].Mark = 1;
  return Count;
}

void FileList::FillDisplayNames() {
  for (int i = 0; i < Count; i++) {
    char name[40] = "";
    ReadLanguageName(Entries[i].Name, name);
    CopyText(Entries[i].DisplayName, sizeof Entries[i].DisplayName, name[0] ? name : Entries[i].Name);
  }
}

void FileList::Remove(const char* name) {
  int kept = 0;
  for (int i = 0; i < Count; i++)
    if (strcasecmp(Entries[i].Name, name) != 0) Entries[kept++] = Entries[i];
  Count = kept;
  if (Selected >= Count) Selected = -1;
  if (!Count) Clear();
}

int FileList::Select(const char* fileName) {
  char wanted[260];
  WithoutExtension(fileName, wanted, sizeof wanted);
  Selected = -1;
  for (int i = 0; i < Count; i++)
    if (strcasecmp(Entries[i].Name, wanted) == 0) Selected = i;
  return Count;
}

int FileList::FindPrefix(const char* text) const {
  size_t n = strlen(text);
  for (int i = 0; i < Count; i++)
    if (strncasecmp(Entries[i].Name, text, n) == 0) return i;
  return -1;
}
