/*
 * Maps logical paths to real ones on a case-sensitive file system, by walking them part by part
 * and reading a folder's entries when the exact name is absent. Relative paths start from a
 * program folder that is found once and kept in a static. NativePath only looks things up and
 * creates nothing.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

// A static inside a function exists from its first use, so other static initialisers may call this
// too.
static std::string& FolderStore() {
  static std::string folder;
  return folder;
}

const std::string& ProgramFolder() {
  std::string& folder = FolderStore();
  if (folder.empty()) {
    char buf[PATH_MAX];
    // readlink writes no terminator; one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      buf[n] = 0;
      char* slash = strrchr(buf, '/');
      if (slash) *slash = 0;
      folder = buf;
    } else {
      folder = ".";
    }
  }
  return folder;
}

// An empty folder makes the next ProgramFolder call look up the executable again.
void SetProgramFolder(const std::string& folder) { FolderStore() = folder; }

int EnterProgramFolder() { return chdir(ProgramFolder().c_str()) == 0 ? 1 : 0; }

static bool Exists(const std::string& path) {
  struct stat st{};
  // lstat does not follow links, so a dangling link still counts as present.
  return lstat(path.c_str(), &st) == 0;
}

// Finds the entry of dir whose name equals part without regard to case.
static bool FindNoCase(const std::string& dir, const std::string& part, std::string& found) {
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, part.c_str()) == 0) {
      found = e->d_name;
      ok = true;
      break;
    }
  }
  closedir(d);
  return ok;
}

// With program folder /g holding Data/wld, "data\WLD\new.wld" gives /g/Data/wld/new.wld when no
// such file exists yet.
std::string NativePath(const char* logical) {
  if (!logical) return std::string();
  std::string p(logical);
  for (char& c : p)
    if (c == '\\') c = '/';
  std::string result;
  size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    result = "";
  } else {
    result = ProgramFolder();
  }
  bool missing = false;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") {
      if (j == p.size()) break;
      continue;
    }
    std::string next = result + "/" + part;
    if (!missing && !Exists(next)) {
      std::string found;
      if (part != ".." && FindNoCase(result, part, found)) {
        next = result + "/" + found;
      } else {
        // From here on the remaining parts are appended as written, without further lookups.
        missing = true;
      }
    }
    result = next;
    if (j == p.size()) break;
  }
  if (result.empty()) result = "/";
  return result;
}

int IsPlainFileName(const char* name) {
  if (!name || !*name) return 0;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return 0;
  for (const char* c = name; *c; ++c) {
    // Unsigned, so that bytes above 127 do not turn negative and pass for control characters.
    unsigned char u = (unsigned char)*c;
    if (u < 32 || u == '/' || u == '\\' || u == ':') return 0;
  }
  if (strstr(name, "..")) return 0;
  return 1;
}
