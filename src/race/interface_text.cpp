/*
 * Draws interface text, handing each string to RaceTextHook, when set, before it is drawn. The
 * hook's last argument tells how x is meant: 0 left edge, 1 right edge, 2 centre.
 */
#include "race/interface_text.h"

#include "race/race_interface.h"
#include "ui/font.h"
#include "ui/text_draw.h"

void Say(const char* text, float x, float y, float w, float h, uint32_t colour) {
  if (RaceTextHook) RaceTextHook(text, x, y, colour, 0);
  DrawText(text, x, y, w, h, colour, CurrentCodePageIndex);
}

void SayRight(const char* text, float right, float y, float w, float h, uint32_t colour) {
  if (RaceTextHook) RaceTextHook(text, right, y, colour, 1);
  // A text 0.3 wide with its right edge at 0.9 starts at 0.6.
  DrawText(text, right - TextWidth(text, w, CurrentCodePageIndex), y, w, h, colour, CurrentCodePageIndex);
}

void SayCentred(const char* text, uint32_t colour, int lower) {
  if (RaceTextHook) RaceTextHook(text, 0.0f, lower ? -0.3f : -0.55f, colour, 2);
  // Centred on the line, in a text run of its own.
  const float w = lower ? 0.03125f : 0.0625f, h = lower ? 0.0625f : 0.125f, centre = lower ? -0.3f : -0.55f;
  // The y passed on is the top: the lower line gives -0.3 - 0.03125 = -0.33125.
  DrawText(text, -TextWidth(text, w, TranslationCodePage) / 2, centre - h / 2, w, h, colour, TranslationCodePage);
}
