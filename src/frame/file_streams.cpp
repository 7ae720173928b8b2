/*
 * Opens a file for reading and closes it again unless its stream is regular.
 */
#include "frame/file_streams.h"

#include "platform/files.h"

FILE* OpenRegularFile(const char* logical) {
  if (!logical) return nullptr;
  FILE* f = OpenFile(logical, "rb");
  if (!f) return nullptr;
  if (!IsRegularFileStream(f, nullptr)) {
    fclose(f);
    return nullptr;
  }
  return f;
}
