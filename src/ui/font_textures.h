// The font pages: every glyph rasterised once into at most three 1024 x 1024
// alpha textures, at graphics start and after every display change.
#pragma once

enum { FontPageSlots = 3, FontPageSize = 1024 };

void BuildFontTextures();
// Forgets the three page textures.
void ClearFontTextures();
extern int FontPagesBuilt;  // pages that BuildFontTextures filled
