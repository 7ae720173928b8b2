// 3D object files (magic "ZNEOBJ").
#pragma once
#include "frame/screen.h"

struct EObject {
  int Loaded;
  static void Clear(EObject* object);
  static void Free(EObject* object);
};

int LoadModelFile(EObject* object, Screen* screen, const char* path, int rootFlag);
