/*
 * Allocates and fills the fixed parts of a single-object model, leaving points, triangles and
 * cells zeroed for the caller. MakeModelObject must run first, since the cells live in the table
 * it allocates. The caller then sets each cell by row and column and each triangle by its own
 * index, within the counts it gave.
 */
#include "model_objects.h"

#include <cstdio>
#include <cstring>

void MakeModelObject(EObject* o, const char* name, int points, int triangles, int rows, int columns,
                     const char* textureName, int carCode) {
  EObject::Clear(o);
  snprintf(o->Name, sizeof o->Name, "%s", name);
  // Counts are kept in 16 bits, as are the point numbers in a triangle, so neither may pass 65535.
  o->PointCount = (uint16_t)points;
  o->TriangleCount = (uint16_t)triangles;
  o->Points = new ModelPoint[points]();
  o->Triangles = new ModelTriangle[triangles]();
  // Every triangle is in group 0, which the object must have to be drawn.
  o->GroupCount = 1;
  o->GroupWords = new uint32_t[1]();
  o->Colours.Rows = (uint16_t)rows;
  o->Colours.Columns = (uint16_t)columns;
  o->Colours.Cells = new ColourCell[rows * columns]();
  o->Textures.Count = 1;
  o->Textures.Items = new ModelTexture[1]();
  o->Textures.Items[0].Flags = carCode ? ModelTexture::CarCodeBit : 0;
  snprintf(o->Textures.Items[0].Name, 17, "%s", textureName);
  o->Surfaces.Count = 1;
  o->Surfaces.Items = new ModelSurface[1]();
  snprintf(o->Surfaces.Items[0].Name, sizeof o->Surfaces.Items[0].Name, "%s", "main");
  o->Surfaces.Items[0].UScale = o->Surfaces.Items[0].VScale = 64;
  o->Mappings.Count = 1;
  o->Mappings.Items = new TextureMapping[1]();
  snprintf(o->Mappings.Items[0].Name, sizeof o->Mappings.Items[0].Name, "%s", "main");
  o->Mappings.Items[0].AxisType = 2;
  o->Mappings.Items[0].UB = o->Mappings.Items[0].VB = 65536;
  memcpy(o->PartNames[0], "main", 5);
}

void SetModelCell(EObject* o, int row, int column, int r, int g, int b, const char* code) {
  ColourCell* cell = o->Colours.Cell(row, column);
  SetColour4(&cell->Colour, r, g, b);
  cell->Code[0] = code[0];
  // The second character is read only when the first is not the terminator, so an empty code stays
  // inside its string. "M1" gives both characters.
  cell->Code[1] = code[0] ? code[1] : 0;
  cell->Mapping = 0;
}

void SetModelTriangle(ModelTriangle* t, int a, int b, int c, int column, int level, int symmetric) {
  *t = ModelTriangle{};
  t->Flags = symmetric ? ModelTriangle::SymmetricBit : 0;
  t->Column = (uint8_t)column;
  t->Level = (int8_t)level;
  t->Refs[0] = (uint16_t)a;
  t->Refs[1] = (uint16_t)b;
  t->Refs[2] = (uint16_t)c;
}
