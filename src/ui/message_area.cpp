/*
 * Turns the shown and remembered message lines into positioned rows and draws them through a table
 * of function pointers. Each drawing function first runs its layout, which only fills the rows it
 * is given, then passes those rows to the calls; while a pointer it needs is null, it returns
 * before any layout.
 */
#include "ui/message_area.h"

#include "ui/colours.h"
#include "ui/message_lines.h"

MessageDrawCalls MessageDrawing = {nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, 11};

// alpha stands in for the colour's own fourth component: alpha 255 with 1, 2, 3 gives 0xFF010203.
static uint32_t Argb(const Colour4& c, uint32_t alpha) {
  return alpha << 24 | (uint32_t)c.R << 16 | (uint32_t)c.G << 8 | c.B;
}

int LayoutMessageArea(MessageAreaRow* rows, float top, float lineHeight, int elementsOverMessages,
                      float (*textWidth)(const char* text, float w, int codePage)) {
  // Room for both arrays at full length; rows must likewise hold up to 2 * MessageLineTotal
  // entries.
  const MessageLine* lines[2 * MessageLineTotal];
  int n = 0;
  if (ShowMessageHistory)
    for (const MessageLine& line : MessageHistory) lines[n++] = &line;
  for (const MessageLine& line : ShownMessages) lines[n++] = &line;

  const uint32_t barAlpha = elementsOverMessages ? 64 : 96;
  const uint32_t textAlpha = elementsOverMessages ? 160 : 255;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const MessageLine& line = *lines[i];
    if (!line.Text[0] || line.Hidden) continue;
    MessageAreaRow& row = rows[count];
    // Points into the message arrays; DropMessage shifts those, so rows are stale after it.
    row.Line = &line;
    // count, not i, sets the height so that skipped lines leave no gap: top -0.83 and lineHeight
    // 0.05 put the third row at -0.73.
    row.Top = top + (float)count * lineHeight;
    row.Bottom = top + (float)(count + 1) * lineHeight;
    float width = textWidth ? textWidth(line.Text, lineHeight / 2, line.PageIndex) : 0.0f;
    row.BarRight = -1 + 0.1f * lineHeight + width;
    row.BarColour = barAlpha << 24;
    row.TextColour = Argb(line.Colour ? *line.Colour : TextPalette.LightGrey, textAlpha);
    ++count;
  }
  return count;
}

int LayoutMessagesGdi(MessageGdiRow* rows, int y, int bottom, int pixelHeight) {
  int count = 0;
  for (int i = 8; i < MessageLineTotal; ++i) {
    const MessageLine& line = ShownMessages[i];
    if (!line.Text[0]) continue;
    // y 0, pixelHeight 11 and bottom 30 give rows at 0 and 12; 24 + 11 would pass 30.
    if (y + pixelHeight >= bottom) break;
    rows[count++] = MessageGdiRow{&line, y};
    y += pixelHeight + 1;
  }
  return count;
}

void DrawMessageArea(float top, float lineHeight, int elementsOverMessages) {
  const MessageDrawCalls& d = MessageDrawing;
  if (!d.TextWidth || !d.SetAlphaBlend || !d.QueueBar || !d.FlushBars || !d.QueueText ||
      !d.FlushText)
    return;
  MessageAreaRow rows[MessageAreaRowLimit];
  int count = LayoutMessageArea(rows, top, lineHeight, elementsOverMessages, d.TextWidth);
  d.SetAlphaBlend(1);
  for (int i = 0; i < count; ++i)
    d.QueueBar(-1, rows[i].Top, rows[i].BarRight, rows[i].Bottom, rows[i].BarColour);
  // Bars are flushed before any text is queued, so no bar covers a neighbouring line's text.
  d.FlushBars();
  for (int i = 0; i < count; ++i)
    d.QueueText(rows[i].Line->Text, -1, rows[i].Top, lineHeight / 2, lineHeight,
                rows[i].TextColour, -1, rows[i].Line->PageIndex);
  d.FlushText();
  d.SetAlphaBlend(0);
}

void DrawMessagesGdi(void* target, int y, int bottom) {
  const MessageDrawCalls& d = MessageDrawing;
  if (!d.DrawTextGdi) return;
  MessageGdiRow rows[MessageLineTotal / 2];
  int count = LayoutMessagesGdi(rows, y, bottom, d.GdiTextHeight);
  for (int i = 0; i < count; ++i) {
    const MessageLine& line = *rows[i].Line;
    const Colour4* colour = line.Colour ? line.Colour : &TextPalette.LightGrey;
    d.DrawTextGdi(target, line.Text, 0, rows[i].Y, colour, 4096, -1, line.PageIndex);
  }
}
