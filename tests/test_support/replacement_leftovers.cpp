/*
 * Searches a file's folder for names that begin with the file's own name and ".tmp".
 */
#include "test_support/replacement_leftovers.h"

#include <filesystem>

bool ReplacementLeftBehind(const std::string& nativePath) {
  std::filesystem::path target(nativePath);
  const std::string prefix = target.filename().string() + ".tmp";
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop, hence false.
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec))
    if (entry.path().filename().string().compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}
