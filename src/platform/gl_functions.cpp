/*
 * Fills the shared Gl table by asking getProc for each listed name with gl in front, noting any
 * null.
 */
#include "platform/gl_functions.h"

#include <string>

GlFunctions Gl;

int LoadGlFunctions(void* (*getProc)(const char* name)) {
  int ok = 1;
#define KIVORA_GL_LOAD(type, name)                                        \
  Gl.name = reinterpret_cast<type>(getProc((std::string("gl") + #name).c_str())); \
  if (!Gl.name) ok = 0;
  KIVORA_GL_FUNCTIONS(KIVORA_GL_LOAD)
#undef KIVORA_GL_LOAD
  return ok;
}
