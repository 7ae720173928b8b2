/*
 * Lists the regular files of one folder that fit a wildcard. FindFiles cuts the pattern at its
 * last slash into folder and mask, tests each name with MatchFilePattern before the costlier stat,
 * and sorts what is left, since readdir gives no fixed order.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/paths.h"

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
      // On a mismatch the last star takes in one more character and matching restarts behind it.
      // With *ab against aab, the star first takes nothing, then a, and ab fits.
      pattern = star + 1;
      name = ++resume;
    } else {
      return 0;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == 0;
}

std::vector<FolderFile> FindFiles(const char* logicalPattern) {
  std::vector<FolderFile> found;
  if (!logicalPattern) return found;
  std::string logical(logicalPattern);
  size_t cut = logical.find_last_of("\\/");
  // Without a slash the folder is the current one; a lone leading slash means the root.
  std::string folder = cut == std::string::npos ? "." : cut == 0 ? "\\" : logical.substr(0, cut);
  std::string mask = cut == std::string::npos ? logical : logical.substr(cut + 1);
  std::string native = NativePath(folder.c_str());
  DIR* dir = opendir(native.c_str());
  if (!dir) return found;
  while (dirent* e = readdir(dir)) {
    if (!MatchFilePattern(mask.c_str(), e->d_name)) continue;
    struct stat st{};
    std::string full = native + "/" + e->d_name;
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({e->d_name, (int64_t)st.st_mtim.tv_sec, (int32_t)st.st_mtim.tv_nsec});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const FolderFile& a, const FolderFile& b) {
    int c = strcasecmp(a.Name.c_str(), b.Name.c_str());
    return c ? c < 0 : a.Name < b.Name;
  });
  return found;
}
