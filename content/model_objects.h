// Helpers of the generators that build object trees in memory before they are
// written: an object with room for its points, triangles and colour table, one
// plain texture, surface and mapping.
#pragma once
#include <cstdint>

#include "graphics/object_file.h"

// A cleared root named name with the given counts; every colour cell maps to
// mapping 0, which shows texture 0 ("textureName", car-code when carCode).
void MakeModelObject(EObject* object, const char* name, int points, int triangles, int rows, int columns,
                     const char* textureName, int carCode);
void SetModelCell(EObject* object, int row, int column, int r, int g, int b, const char* code);
void SetModelTriangle(ModelTriangle* t, int a, int b, int c, int column, int level, int symmetric);
