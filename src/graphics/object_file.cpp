#include "graphics/object_file.h"

#include "platform/files.h"

void EObject::Clear(EObject* object) { object->Loaded = 0; }
void EObject::Free(EObject* object) { object->Loaded = 0; }

// Until the object reader exists no object file can be read.
int LoadModelFile(EObject* object, Screen*, const char* path, int) {
  object->Loaded = 0;
  if (!FileExists(path)) return 0;
  return 0;
}
