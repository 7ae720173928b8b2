// Drawing of the message lines: the layout (which line goes where, in which
// colour) and the drawing calls of the font and the interface batch.
#pragma once
#include <cstdint>

struct Colour4;
struct MessageLine;

// One drawn line of the message area: a dark bar from x = -1 to BarRight
// behind the text, which starts at x = -1, y = Top.
struct MessageAreaRow {
  const MessageLine* Line;
  float Top, Bottom;
  float BarRight;
  uint32_t BarColour;   // ARGB
  uint32_t TextColour;  // ARGB
};
enum { MessageAreaRowLimit = 32 };

// The drawn lines, in drawing order: the history first when it is shown, then
// the shown lines; empty and hidden lines take no row. Rows are lineHeight
// apart from top; glyphs are lineHeight / 2 wide. With elementsOverMessages
// the bars and texts are fainter. Returns the row count.
int LayoutMessageArea(MessageAreaRow* rows, float top, float lineHeight, int elementsOverMessages,
                      float (*textWidth)(const char* text, float w, int codePage));

// One line of the dedicated host window.
struct MessageGdiRow {
  const MessageLine* Line;
  int Y;
};
// Shown lines 8 to 15 that have text, pixelHeight + 1 apart from y, while
// each fits above bottom. Returns the row count (at most 8).
int LayoutMessagesGdi(MessageGdiRow* rows, int y, int bottom, int pixelHeight);

// The drawing calls of the font and the interface batch. Until they are set
// nothing is drawn (the layout still runs).
struct MessageDrawCalls {
  float (*TextWidth)(const char* text, float w, int codePage);
  void (*SetAlphaBlend)(int on);
  void (*QueueBar)(float x0, float y0, float x1, float y1, uint32_t argb);  // untextured
  void (*FlushBars)();
  void (*QueueText)(const char* text, float x, float y, float w, float h, uint32_t argb,
                    int cursor, int codePage);
  void (*FlushText)();
  void (*DrawTextGdi)(void* target, const char* text, int x, int y, const Colour4* colour,
                      int maxWidth, int cursor, int codePage);
  int GdiTextHeight;  // pixel height of the host window's text
};
extern MessageDrawCalls MessageDrawing;

// The message area, after ExpireMessages: top is MessageAreaTop, lineHeight
// the "Msg Text Size " value.
void DrawMessageArea(float top, float lineHeight, int elementsOverMessages);
// Paints the message lines into the dedicated host window's bitmap.
void DrawMessagesGdi(void* target, int y, int bottom);
