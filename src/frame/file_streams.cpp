#include "frame/file_streams.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/paths.h"

FILE* OpenRegularFile(const char* logical) {
  if (!logical) return nullptr;
  FILE* f = OpenFile(logical, "rb");
  if (!f) return nullptr;
  struct stat st{};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    fclose(f);
    return nullptr;
  }
  return f;
}

FILE* BeginReplacement(const char* logical, std::string* target, std::string* temporary) {
  if (!logical || !*logical) return nullptr;
  std::string native = NativePath(logical);
  struct stat old{};
  bool exists = stat(native.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return nullptr;
  std::string temp = native + ".tmp";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return nullptr;
  if (exists) fchmod(fileno(f), old.st_mode & 07777);
  if (target) *target = native;
  if (temporary) *temporary = temp;
  return f;
}

int FinishReplacement(FILE* stream, int ok, const std::string& target, const std::string& temporary) {
  if (!stream) return 0;
  if (ferror(stream)) ok = 0;
  if (ok && !SyncFile(stream)) ok = 0;
  if (fclose(stream) != 0) ok = 0;
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) ok = 0;
  if (!ok) remove(temporary.c_str());
  return ok ? 1 : 0;
}
