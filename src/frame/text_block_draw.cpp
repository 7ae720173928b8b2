/*
 * Lays the lines of a block out as label elements, the line's index fixing its row, so an empty
 * line leaves a gap.
 */
#include "frame/text_block.h"
#include "ui/ui_elements.h"

int TextBlock::Draw(float x0, float x1, float y0, float lineHeight, const Colour4* colour) const {
  int count = LineCount();
  for (int i = 0; i < count; ++i) {
    if (!Lines[i][0]) continue;
    AddElement(nullptr, x0, y0 + (float)i * lineHeight, x1, y0 + (float)(i + 1) * lineHeight, 0,
               (intptr_t)Lines[i], 0, 0, EK_LABEL, colour, nullptr);
  }
  return count;
}
