/*
 * Folder and whole-file helpers for the generators; writing first creates the parent folders,
 * outermost first, since CreateDirectoryA makes only one level.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "content_builder.h"
#include "platform/files.h"

void MakeFoldersFor(const char* logicalPath) {
  std::string path = logicalPath;
  for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str());
}

int WriteWholeFile(const char* logicalPath, const void* data, size_t size) {
  MakeFoldersFor(logicalPath);
  FILE* f = OpenFile(logicalPath, "wb");
  if (!f) return 0;
  int ok = fwrite(data, 1, size, f) == size;
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed write.
  if (fclose(f) != 0) ok = 0;
  return ok;
}

bool ReadSourceFile(const std::string& path, std::string* contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *contents = text.str();
  return true;
}
