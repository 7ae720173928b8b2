#include "ui/colours.h"

TextPaletteEntries TextPalette{};

void SetColour4(Colour4* colour, int r, int g, int b) {
  *colour = Colour4{(uint8_t)r, (uint8_t)g, (uint8_t)b, 0};
}

void InitTextPalette() {
  TextPaletteEntries& p = TextPalette;
  SetColour4(&p.Black, 0, 0, 0);
  SetColour4(&p.Red, 255, 0, 0);
  SetColour4(&p.Green, 0, 255, 0);
  SetColour4(&p.Yellow, 255, 255, 0);
  SetColour4(&p.Blue, 0, 0, 255);
  SetColour4(&p.Magenta, 255, 0, 255);
  SetColour4(&p.Cyan, 0, 255, 255);
  SetColour4(&p.White, 255, 255, 255);
  SetColour4(&p.Grey, 148, 148, 148);
  SetColour4(&p.LightRed, 250, 140, 120);
  SetColour4(&p.LightGreen, 160, 255, 160);
  SetColour4(&p.LightYellow, 255, 255, 160);
  SetColour4(&p.LightBlue, 160, 160, 255);
  SetColour4(&p.LightMagenta, 250, 160, 250);
  SetColour4(&p.LightCyan, 160, 250, 250);
  SetColour4(&p.Orange, 255, 160, 60);
  SetColour4(&p.Peach, 255, 210, 160);
  SetColour4(&p.Amber, 255, 200, 80);
  SetColour4(&p.LightGrey, 200, 200, 200);
  SetColour4(&p.DarkGrey, 32, 32, 32);
  SetColour4(&p.Salmon, 230, 110, 90);
  SetColour4(&p.LeafGreen, 100, 220, 60);
  SetColour4(&p.SteelBlue, 120, 150, 220);
  p.FlashRed = p.Red;
  p.FlashGreen = p.Green;
  p.FlashBlue = p.SteelBlue;
}
