#include "test_support/gl_drivers.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The parts of a library's file name that mark a GL driver module: the
// vendor libraries of the GL dispatch, the DRI drivers and what they load.
const char* const DriverNameParts[] = {"libGLX_mesa", "libEGL_mesa", "_dri.so", "libgallium", "libglapi", "libLLVM"};

int CollectDriver(dl_phdr_info* info, size_t, void* data) {
  const char* path = info->dlpi_name;
  if (!path || !*path) return 0;
  const char* slash = strrchr(path, '/');
  const char* file = slash ? slash + 1 : path;
  for (const char* part : DriverNameParts)
    if (strstr(file, part)) {
      static_cast<std::vector<std::string>*>(data)->push_back(path);
      break;
    }
  return 0;
}

}  // namespace

int KeepGlDriversLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(CollectDriver, &drivers);
  int kept = 0;
  // RTLD_NOLOAD loads nothing new; it only adds the no-unload mark (and a
  // reference that is never given back).
  for (const std::string& path : drivers)
    if (dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) ++kept;
  return kept;
}
