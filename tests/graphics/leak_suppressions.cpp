// Mesa's shader compiler keeps allocations for the life of the process. Its
// libraries are held loaded so that the leak report can name them.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\nleak:libgallium\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libglapi\n";
}

__attribute__((constructor)) static void KeepMesaLoaded() {
  for (const char* name : {"libLLVM-15.so.1", "libLLVM-14.so.1", "swrast_dri.so", "libEGL_mesa.so.0"})
    dlopen(name, RTLD_LAZY | RTLD_NODELETE);
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}
