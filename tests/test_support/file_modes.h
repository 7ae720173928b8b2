// The permission bits of a file, for tests of what files are made with.
#pragma once
#include <sys/stat.h>

#include <string>

inline mode_t PermissionBits(const std::string& nativePath) {
  struct stat st{};
  if (stat(nativePath.c_str(), &st) != 0) return (mode_t)-1;
  return st.st_mode & 07777;
}
